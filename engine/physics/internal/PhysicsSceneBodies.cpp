#include "engine/physics/internal/PhysicsScene.h"

#include "engine/core/Log.h"
#include "engine/physics/internal/BulletMath.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace body_detail {

// Drag per second as Bullet's damping, which is a fraction lost per second.
float Damping(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 0.999f); }

int Depth(const Node& n) {
    int d = 0;
    for (const Node* p = n.GetParent(); p; p = p->GetParent()) ++d;
    return d;
}

}  // namespace body_detail

void SettleVelocity(Body& b) {
    if (!b.velocityDue) return;
    b.velocityDue = false;
    btVector3 linear, angular;
    btTransformUtil::calculateVelocity(b.velocityFrom, b.body->getWorldTransform(), b.velocityStep, linear, angular);
    b.body->setLinearVelocity(linear);
    b.body->setAngularVelocity(angular);
    b.body->setInterpolationLinearVelocity(linear);
    b.body->setInterpolationAngularVelocity(angular);
}

Body& PhysicsScene::CreateBody(Rigidbody* rb, Node& node) {
    auto owned = std::make_unique<Body>();
    Body& b = *owned;
    b.rigidbody = rb;
    b.node = &node;
    _bodies.push_back(std::move(owned));
    _jointsStale = true;
    _awakeStale = true;
    return b;
}

void PhysicsScene::DestroyBody(Body& b) {
    _jointsStale = true;
    _awakeStale = true;
    WakeAround(b);
    DropConstraints(b);
    RemoveFromWorld(b);
    for (Volume* v : b.volumes) v->body = nullptr;
    if (b.rigidbody && b.rigidbody->_body == &b) b.rigidbody->_body = nullptr;
    if (b.dynamic) --_dynamicBodies;
    std::erase_if(_bodies, [&b](const std::unique_ptr<Body>& o) { return o.get() == &b; });
}

void PhysicsScene::AddBody(Rigidbody& rb) {
    if (rb._body) return;
    Node& node = rb.GetNode();
    for (auto* other : node.GetComponents<Rigidbody>())
        if (other != &rb && other->_body) {
            Log::Warning("{0} has a second Rigidbody; only the first one moves it", node.GetName());
            return;
        }
    Body& b = CreateBody(&rb, node);
    rb._body = &b;
    for (auto& v : _volumes) {
        if (v->node != &node || v->isTrigger) continue;
        DetachSolid(*v);
        v->body = &b;
        b.volumes.push_back(v.get());
    }
}

void PhysicsScene::RemoveBody(Rigidbody& rb) {
    Body* b = rb._body;
    if (!b) return;
    if (b->body && b->dynamic) {
        rb._velocity = ToGlm(b->body->getLinearVelocity());
        rb._angularVelocity = ToGlm(b->body->getAngularVelocity());
    }
    auto volumes = b->volumes;
    b->volumes.clear();
    for (Volume* v : volumes) v->body = nullptr;
    DestroyBody(*b);
    for (Volume* v : volumes) AttachSolid(*v);
}

void PhysicsScene::RemoveFromWorld(Body& b) {
    if (b.inWorld) _dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
}

// What a body's Rigidbody asks for now; a collider without one is a fixed kinematic body.
BodySettings PhysicsScene::WantedSettings(const Body& b) {
    BodySettings want;
    if (Rigidbody* rb = b.rigidbody) {
        want.mass = std::max(rb->mass, 1e-4f);
        want.drag = rb->drag;
        want.angularDrag = rb->angularDrag;
        want.useGravity = rb->useGravity;
        want.kinematic = rb->isKinematic;
        want.ignoreGroup = rb->_ignoreGroup;
    } else {
        want.mass = 0;
        want.drag = want.angularDrag = 0;
    }
    return want;
}

// Builds the Bullet body, or rebuilds it when its shape or settings changed.
void PhysicsScene::Refresh(Body& b) {
    BodySettings want = WantedSettings(b);
    if (b.body && !b.dirty && want == b.applied) return;
    // A kinematic body turned dynamic keeps the velocity it moved with.
    if (b.body) SettleVelocity(b);

    // Take the body's own pose unless its node was moved since.
    bool fromBody = b.body && b.dynamic && b.node->GetTransformVersion() == b.seenVersion;
    btTransform nodePose =
        fromBody ? b.body->getWorldTransform() * Offset(b.offset * b.scale).inverse() : NodePose(*b.node);
    WakeAround(b);
    RemoveFromWorld(b);

    glm::vec3 oldOffset = b.offset;
    // The old compound lives until the body has taken its new shape.
    auto oldCompound = std::move(b.compound);
    btCollisionShape& shape = BuildBodyShape(b, want.mass);
    bool dynamic = b.rigidbody && !want.kinematic;
    PlaceBody(b, shape, nodePose * Offset(b.offset * b.scale), dynamic ? want.mass : 0, dynamic);
    ApplySettings(b, shape, want, dynamic);
    b.asleep = b.rigidbody && b.rigidbody->_limb && !dynamic;
    _dynamics->addRigidBody(b.body.get(), b.group, b.mask);
    b.inWorld = true;

    // Joint frames are kept relative to the body's centre; a new centre needs new joints.
    if (!Close(oldOffset, b.offset)) DropConstraints(b);
    _dynamicBodies += static_cast<int>(dynamic) - static_cast<int>(b.dynamic);
    b.dynamic = dynamic;
    _jointsStale = true;
    _awakeStale = true;
    b.applied = want;
    b.dirty = false;
    b.seenVersion = b.node->GetTransformVersion();
}

// The body's shape, with its centre (offset) and inertia for `mass`: its one collider's shape
// without a Rigidbody, a small placeholder for a Rigidbody without colliders, else a compound.
btCollisionShape& PhysicsScene::BuildBodyShape(Body& b, float mass) {
    b.scale = b.node->GetLossyScale();
    if (!b.rigidbody) {
        Volume& v = *b.volumes.front();
        b.offset = v.center;
        b.inertia = btVector3(0, 0, 0);
        return *v.shape;
    }
    if (b.volumes.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        b.offset = glm::vec3(0);
        float i = 0.4f * mass * 0.25f * 0.25f;
        b.inertia = btVector3(i, i, i);
        return *b.placeholder;
    }
    // The centre of mass is the colliders' centres weighted by their volumes.
    float total = 0;
    glm::vec3 com(0);
    for (Volume* v : b.volumes) {
        total += v->volume;
        com += v->volume * v->center;
    }
    com = total > 0 ? com / total : b.volumes.front()->center;
    b.offset = com;
    b.compound = std::make_unique<btCompoundShape>(false, static_cast<int>(b.volumes.size()));
    btVector3 inertia(0, 0, 0);
    for (Volume* v : b.volumes) {
        glm::vec3 d = (v->center - com) * b.scale;
        b.compound->addChildShape(Offset(d), v->shape.get());
        float m = mass * (total > 0 ? v->volume / total : 1.0f / b.volumes.size());
        btVector3 own;
        v->shape->calculateLocalInertia(m, own);
        inertia += own + m * btVector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y);
    }
    b.inertia = inertia;
    return *b.compound;
}

// Makes the Bullet body, or gives it its new shape and mass, and puts it at `pose`.
void PhysicsScene::PlaceBody(Body& b, btCollisionShape& shape, const btTransform& pose, float mass, bool dynamic) {
    btVector3 inertia = dynamic ? b.inertia : btVector3(0, 0, 0);
    if (!b.body) {
        b.motion = std::make_unique<MotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), &shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kBodyObject);
        b.body->setUserPointer(&b);
        if (dynamic) {
            b.body->setLinearVelocity(ToBt(b.rigidbody->_velocity));
            b.body->setAngularVelocity(ToBt(b.rigidbody->_angularVelocity));
        }
    } else {
        b.body->setCollisionShape(&shape);
        b.body->setMassProps(mass, inertia);
    }
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion->setWorldTransform(pose);
}

// How the body moves and meets others: kinematic or dynamic, its drag, gravity and groups.
void PhysicsScene::ApplySettings(Body& b, const btCollisionShape& shape, const BodySettings& want, bool dynamic) {
    int flags =
        b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    if (dynamic) {
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
        // Fast small limbs must not pass through the ground.
        btVector3 mn, mx;
        shape.getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 extent = mx - mn;
        float smallest = std::min({extent.x(), extent.y(), extent.z()});
        b.body->setCcdMotionThreshold(smallest * 0.5f);
        b.body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.body->setCcdMotionThreshold(0);
    }
    b.body->setDamping(body_detail::Damping(want.drag), body_detail::Damping(want.angularDrag));
    b.body->setFlags(want.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(want.useGravity && dynamic ? _dynamics->getGravity() : btVector3(0, 0, 0));
    b.body->updateInertiaTensor();
    b.body->setUserIndex2(want.ignoreGroup);
    bool solid = !(b.rigidbody && b.volumes.empty());
    b.group = solid ? kSolid : 0;
    b.mask = solid ? (kSolid | kQuery) : 0;
}

// Kinematic bodies and static colliders follow their nodes; a dynamic body
// whose node was moved by someone else jumps there. A kinematic body that
// stands still sleeps: awake, it would keep waking whatever rests on it.
void PhysicsScene::PushPose(Body& b) {
    uint64_t version = b.node->GetTransformVersion();
    bool moved = version != b.seenVersion;
    b.seenVersion = version;
    if (!b.dynamic) {
        if (moved) {
            b.motion->setWorldTransform(BodyPose(b));
            b.body->forceActivationState(DISABLE_DEACTIVATION);
        } else if (b.body->getActivationState() != ISLAND_SLEEPING) {
            // Asleep, Bullet no longer works out its velocity from its motion.
            b.velocityDue = false;
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            b.body->forceActivationState(ISLAND_SLEEPING);
        }
        return;
    }
    if (!moved) return;
    btTransform pose = BodyPose(b);
    b.motion->setWorldTransform(pose);
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.body->activate(true);
}

// Bodies resting on one that goes away must fall, not sleep in the air.
void PhysicsScene::WakeAround(const Body& gone) {
    if (!gone.body || !gone.inWorld || _dynamicBodies == 0) return;
    btVector3 min, max;
    gone.body->getAabb(min, max);
    btVector3 slack(0.05f, 0.05f, 0.05f);
    min -= slack;
    max += slack;
    for (auto& b : _bodies) {
        if (b.get() == &gone || !b->dynamic || !b->inWorld || b->body->isActive()) continue;
        btVector3 bmin, bmax;
        b->body->getAabb(bmin, bmax);
        if (AabbOverlap(min, max, bmin, bmax)) b->body->activate(true);
    }
}

void PhysicsScene::ApplyPending(Body& b) {
    Rigidbody* rb = b.rigidbody;
    // Most bodies are never pushed: their forces are zero already.
    if (!rb || !b.pending) return;
    b.pending = false;
    if (b.dynamic) {
        float mass = b.applied.mass;
        glm::vec3 dv = rb->_impulse / mass + rb->_velocityChange;
        glm::vec3 f = rb->_force + rb->_acceleration * mass;
        if (dv != glm::vec3(0)) {
            b.body->setLinearVelocity(b.body->getLinearVelocity() + ToBt(dv));
            b.body->activate(true);
        }
        if (f != glm::vec3(0)) {
            b.body->applyCentralForce(ToBt(f));
            b.body->activate(true);
        }
    }
    rb->_force = rb->_acceleration = rb->_impulse = rb->_velocityChange = glm::vec3(0);
}

// Dynamic bodies write their poses to their nodes, parents before children,
// so that a child bone is not moved again by its parent's write.
void PhysicsScene::PullPoses() {
    if (_dynamicBodies == 0) return;
    std::vector<std::pair<int, Body*>> moving;
    for (auto& b : _bodies)
        if (b->dynamic && b->body) moving.emplace_back(body_detail::Depth(*b->node), b.get());
    std::stable_sort(moving.begin(), moving.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& [depth, b] : moving) {
        if (!b->body->isActive() && b->node->GetTransformVersion() == b->seenVersion) continue;
        const btTransform& t = b->body->getWorldTransform();
        glm::quat r = ToGlm(t.getRotation());
        b->node->SetRotation(r);
        b->node->SetPosition(ToGlm(t.getOrigin()) - r * (b->offset * b->scale));
    }
    for (auto& [depth, b] : moving) b->seenVersion = b->node->GetTransformVersion();
}

}  // namespace engine::physics_detail
