/*
 * Builds a ragdoll's colliders, bodies and joints on the bones and switches them between following
 * the driver and being simulated. Build runs from Awake, or from Start if no bone was there yet,
 * and creates the joints last because they look up the bodies by name. From then on SyncMode
 * compares the wanted mode with the applied one and, on going limp, sets the joints up again
 * around the current pose.
 */
#include "engine/physics/Ragdoll.h"

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsScene.h"
#include "engine/scene/World.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

Collider& AddShape(Node& bone, const RagdollBodyDesc& desc) {
    Collider* c = nullptr;
    switch (desc.shape.kind) {
        case ColliderShape::Kind::Box: {
            auto& box = bone.AddComponent<BoxCollider>();
            box.size = desc.shape.size;
            c = &box;
            break;
        }
        case ColliderShape::Kind::Sphere: {
            auto& sphere = bone.AddComponent<SphereCollider>();
            sphere.radius = desc.shape.radius;
            c = &sphere;
            break;
        }
        case ColliderShape::Kind::Capsule: {
            auto& capsule = bone.AddComponent<CapsuleCollider>();
            capsule.radius = desc.shape.radius;
            capsule.height = desc.shape.height;
            capsule.direction = desc.shape.direction;
            c = &capsule;
            break;
        }
    }
    c->center = desc.center;
    return *c;
}

}  // namespace

// The forced flag wins over the driver. A driver that is unset, disabled or on an inactive node
// leaves the bodies simulated.
bool Ragdoll::IsSimulated() const {
    if (_forceSimulated) return true;
    Component* d = driver.Get();
    return !d || !d->IsActiveAndEnabled();
}

void Ragdoll::SetSimulated(bool simulated) {
    _forceSimulated = simulated;
    // Does nothing before the build, which reads IsSimulated itself and so still honours the flag.
    SyncMode();
}

void Ragdoll::AddForce(const glm::vec3& force, ForceMode mode) {
    for (auto& body : _bodies)
        if (Rigidbody* rb = body.Get()) rb->AddForce(force, mode);
}

// Null for an unknown name, for a body whose bone was not found, and for one destroyed since.
Rigidbody* Ragdoll::GetBody(std::string_view name) const {
    for (size_t i = 0; i < _names.size(); ++i)
        if (_names[i] == name) return _bodies[i].Get();
    return nullptr;
}

void Ragdoll::Awake() { Build(false); }

// The model's bones may be built by a component that awoke after this one.
void Ragdoll::Start() {
    if (!_built) Build(true);
}

void Ragdoll::OnEnable() { GetWorld().AttachModule<PhysicsWorld>().GetScene().AddRagdoll(*this); }

void Ragdoll::OnDisable() {
    if (auto* physics = GetWorld().GetModule<PhysicsWorld>()) physics->GetScene().RemoveRagdoll(*this);
}

void Ragdoll::OnDestroy() {
    // Joints go before the bodies they connect.
    RemoveJoints();
    // Alone, the ragdoll takes its bodies with it; with its node they go anyway.
    if (GetNode().IsDestroying()) return;
    for (auto& c : _colliders)
        if (Collider* x = c.Get()) GetWorld().Destroy(*x);
    for (auto& b : _bodies)
        if (Rigidbody* x = b.Get()) GetWorld().Destroy(*x);
}

// Runs once at most. With lastTry false, a lack of description or bones is passed over silently so
// that Start can try again; with it true, what is lacking is logged.
void Ragdoll::Build(bool lastTry) {
    if (_built) return;
    if (!ragdoll) {
        if (lastTry) Log::Warning("Ragdoll on {0} has no description", GetNode().GetName());
        return;
    }
    Node& root = GetNode();
    auto findBone = [&root](const std::string& name) -> Node* {
        return root.GetName() == name ? &root : root.FindDescendant(name);
    };
    size_t found = 0;
    for (auto& body : ragdoll->bodies) found += findBone(body.bone) != nullptr;
    // One bone is enough to go ahead. Bones still lacking then are warned about and stay without a
    // body, as there is no second build.
    if (found == 0 && !lastTry) return;

    auto& scene = GetWorld().AttachModule<PhysicsWorld>().GetScene();
    // One group for all limbs of this ragdoll, which keeps them from colliding with each other.
    int group = scene.NewIgnoreGroup();
    bool kinematic = !IsSimulated();
    for (auto& desc : ragdoll->bodies) {
        Node* bone = findBone(desc.bone);
        if (!bone) {
            Log::Warning("Ragdoll on {0}: no bone {1}", root.GetName(), desc.bone);
            continue;
        }
        Collider& collider = AddShape(*bone, desc);
        auto& rb = bone->AddComponent<Rigidbody>();
        rb.mass = desc.mass;
        rb.drag = ragdoll->drag;
        rb.angularDrag = ragdoll->angularDrag;
        rb.isKinematic = kinematic;
        rb._ignoreGroup = group;
        rb._limb = true;
        // The three lists grow together, and a skipped bone adds to none, so _names[i] always
        // belongs to _bodies[i].
        _colliders.emplace_back(collider);
        _bodies.emplace_back(rb);
        _names.push_back(desc.name);
    }
    // Records the mode the bodies were just given, so that SyncMode acts only on a later change.
    _appliedMode = kinematic ? 0 : 1;
    _built = true;
    AddJoints();
}

void Ragdoll::AddJoints() {
    auto& scene = GetWorld().AttachModule<PhysicsWorld>().GetScene();
    // Read before the loop fills the list: only the first call records the build pose and warns
    // about joints that lack a body.
    const bool first = _builtTurns.empty();
    for (size_t i = 0; i < ragdoll->joints.size(); ++i) {
        const auto& joint = ragdoll->joints[i];
        Rigidbody* child = GetBody(joint.child);
        Rigidbody* parent = GetBody(joint.parent);
        glm::quat turn(1, 0, 0, 0);
        if (child && parent) turn = glm::inverse(parent->GetNode().GetRotation()) * child->GetNode().GetRotation();
        // Pushed even when a body is lacking, so that _builtTurns[i] stays in line with joints[i].
        if (first) _builtTurns.push_back(turn);
        if (!child || !parent) {
            if (first)
                Log::Warning("Ragdoll on {0}: joint {1} to {2} lacks a body", GetNode().GetName(), joint.child,
                             joint.parent);
            continue;
        }
        Node& bone = child->GetNode();
        physics_detail::JointLimits limits;
        glm::quat frame;
        if (joint.type == RagdollJointDesc::Type::Hinge) {
            // The hinge turns about its frame's z axis.
            limits.hinge = true;
            frame = glm::rotation(glm::vec3(0, 0, 1), glm::normalize(joint.axis));
            // The frame starts at the current bend: move the limits by the angle bent since the build.
            glm::quat bent = glm::inverse(_builtTurns[i]) * turn;
            // The part of the bend that turns about the hinge axis; a turn about another axis does
            // not count.
            float angle =
                2 * std::atan2(glm::dot(glm::vec3(bent.x, bent.y, bent.z), glm::normalize(joint.axis)), bent.w);
            // A quaternion and its negative are the same rotation, so twice the arctangent can be
            // a full turn off. A bend of 60 degrees may come out as -300, and adding 360 brings it
            // back.
            if (angle > glm::pi<float>()) angle -= 2 * glm::pi<float>();
            if (angle < -glm::pi<float>()) angle += 2 * glm::pi<float>();
            // Limits of 0 to 140 degrees with the joint bent by 50 become -50 to 90. Bent by 150
            // they would be -150 to -10; the clamp makes the upper one 0, so the current pose is
            // always within the limits.
            limits.low = std::min(glm::radians(joint.low) - angle, 0.0f);
            limits.high = std::max(glm::radians(joint.high) - angle, 0.0f);
        } else {
            // The cone opens along its frame's x axis: turn x onto the bone's y.
            limits.swing = glm::radians(joint.swing);
            limits.twist = glm::radians(joint.twist);
            frame = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
        }
        // Anchor and frame are given in the child bone's space and placed by its present pose,
        // which is why a rebuilt joint holds that pose.
        _joints.push_back(
            scene.AddJoint(*parent, *child, bone.TransformPoint(joint.anchor), bone.GetRotation() * frame, limits));
    }
}

void Ragdoll::RemoveJoints() {
    if (auto* physics = GetWorld().GetModule<PhysicsWorld>())
        for (int id : _joints) physics->GetScene().RemoveJoint(id);
    _joints.clear();
}

// Cheap to call at every step: it returns at once unless the mode has changed.
void Ragdoll::SyncMode() {
    if (!_built) return;
    int mode = IsSimulated() ? 1 : 0;
    if (mode == _appliedMode) return;
    _appliedMode = mode;
    auto* physics = GetWorld().GetModule<PhysicsWorld>();
    for (auto& body : _bodies)
        if (Rigidbody* rb = body.Get()) {
            rb->isKinematic = mode == 0;
            // Its settings and colliders are read again at the next step.
            if (rb->_body && physics) physics->GetScene().WakeLimb(*rb->_body);
        }
    // Going limp: the joints hold the pose the driver left, not the rest pose.
    if (mode == 1) {
        // The old joints must go first, or they would go on holding the bodies to the earlier
        // pose. _builtTurns is kept, so hinge limits still count from the build.
        RemoveJoints();
        AddJoints();
    }
}

}  // namespace engine
