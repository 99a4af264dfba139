#include "engine/physics/internal/PhysicsScene.h"

#include "engine/core/Log.h"
#include "engine/physics/ITriggerHandler.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Shapes.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics_detail {

namespace {

enum ObjectKind { kBodyObject = 1, kQueryObject = 2 };

// Group and mask as usual, and no contacts between bodies of one ignore group.
struct GroupFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        int g0 = o0->getUserIndex2(), g1 = o1->getUserIndex2();
        return g0 == 0 || g0 != g1;
    }
};

// Drag per second as Bullet's damping, which is a fraction lost per second.
float Damping(float drag) { return std::clamp(1.0f - std::exp(-std::max(drag, 0.0f)), 0.0f, 0.999f); }

int Depth(const Node& n) {
    int d = 0;
    for (const Node* p = n.GetParent(); p; p = p->GetParent()) ++d;
    return d;
}

bool Close(const glm::vec3& a, const glm::vec3& b) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(1e-5f))); }

bool AabbOverlap(const btVector3& minA, const btVector3& maxA, const btVector3& minB, const btVector3& maxB) {
    return minA.x() <= maxB.x() && maxA.x() >= minB.x() && minA.y() <= maxB.y() && maxA.y() >= minB.y() &&
           minA.z() <= maxB.z() && maxA.z() >= minB.z();
}

btTransform Offset(const glm::vec3& v) { return btTransform(btQuaternion::getIdentity(), ToBt(v)); }

// pose * Offset(v), without multiplying the basis by the identity.
btTransform Shifted(const btTransform& pose, const glm::vec3& v) { return btTransform(pose.getBasis(), pose(ToBt(v))); }

}  // namespace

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

PhysicsScene::PhysicsScene() {
    // Bullet's default pools (4096 contacts and as many pair algorithms) take 4 MB to lay out at
    // start; a stage has far fewer, and any more come from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<GroupFilter>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(_filter.get());
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _dynamics = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                          _configuration.get());
    _dynamics->setGravity(btVector3(0, -9.81f, 0));
}

PhysicsScene::~PhysicsScene() {
    for (auto& j : _joints)
        if (j->constraint) _dynamics->removeConstraint(j->constraint.get());
    _joints.clear();
    for (auto& b : _bodies) {
        RemoveFromWorld(*b);
        if (b->rigidbody && b->rigidbody->_body == b.get()) b->rigidbody->_body = nullptr;
    }
    _bodies.clear();
    for (auto& v : _volumes) {
        if (v->query) _dynamics->removeCollisionObject(v->query.get());
        if (Collider* c = v->ref.Get()) c->_volume = nullptr;
    }
    _volumes.clear();
}

// Poses: a node's rigid pose, a body's (offset by its centre) and a volume's.

btTransform PhysicsScene::NodePose(const Node& node) const {
    return btTransform(ToBt(node.GetRotation()), ToBt(node.GetPosition()));
}

btTransform PhysicsScene::BodyPose(const Body& b) const { return Shifted(NodePose(*b.node), b.offset * b.scale); }

btTransform PhysicsScene::VolumePose(const Volume& v) const { return Shifted(NodePose(*v.node), v.center * v.scale); }

// Volumes

void PhysicsScene::AddVolume(Collider& c) {
    if (c._volume) return;
    if (c._serial == 0) c._serial = ++_lastSerial;
    auto owned = std::make_unique<Volume>();
    Volume& v = *owned;
    v.collider = &c;
    v.ref = Ref<Collider>(c);
    v.node = &c.GetNode();
    v.isTrigger = c.isTrigger;
    v.shapeDesc = c.GetShape();
    v.center = c.center;
    RefreshVolumeShape(v);
    if (v.isTrigger) {
        v.query = std::make_unique<btCollisionObject>();
        v.query->setCollisionShape(v.shape.get());
        v.query->setCollisionFlags(v.query->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        v.query->setUserIndex(kQueryObject);
        v.query->setUserPointer(&v);
        v.query->setWorldTransform(VolumePose(v));
        _dynamics->addCollisionObject(v.query.get(), kTrigger, kQuery);
    }
    c._volume = &v;
    // Registration order is what reports are sorted by; a re-enabled collider keeps its place.
    auto at = std::upper_bound(_volumes.begin(), _volumes.end(), c._serial,
                               [](uint64_t s, const std::unique_ptr<Volume>& o) { return s < o->collider->_serial; });
    _volumes.insert(at, std::move(owned));
    _byZStale = true;
    if (!v.isTrigger) AttachSolid(v);
}

void PhysicsScene::RemoveVolume(Collider& c) {
    Volume* v = c._volume;
    if (!v) return;
    c._volume = nullptr;
    DetachSolid(*v);
    if (v->query) _dynamics->removeCollisionObject(v->query.get());
    // Leaving by being switched off is not an exit; coming back is an entry again.
    for (auto& touch : v->inside)
        std::erase_if(touch.other->inside, [v](const Volume::Touch& x) { return x.other == v; });
    std::erase_if(_volumes, [v](const std::unique_ptr<Volume>& o) { return o.get() == v; });
    _byZStale = true;
}

void PhysicsScene::RefreshVolumeShape(Volume& v) {
    v.scale = v.node->GetLossyScale();
    v.scaleVersion = v.node->GetTransformVersion();
    // The old shape lives until the body and the query object let go of it.
    auto old = std::move(v.shape);
    v.shape = BuildShape(v.shapeDesc, v.scale, v.volume);
    v.shapeChanged = true;
    if (v.query) v.query->setCollisionShape(v.shape.get());
    if (v.body) {
        v.body->dirty = true;
        Refresh(*v.body);
    }
}

void PhysicsScene::AttachSolid(Volume& v) {
    Body* owner = nullptr;
    for (auto* rb : v.node->GetComponents<Rigidbody>())
        if (rb->_body) {
            owner = rb->_body;
            break;
        }
    if (!owner) owner = &CreateBody(nullptr, *v.node);
    auto at = std::upper_bound(owner->volumes.begin(), owner->volumes.end(), v.collider->_serial,
                               [](uint64_t s, const Volume* o) { return s < o->collider->_serial; });
    owner->volumes.insert(at, &v);
    owner->dirty = true;
    v.body = owner;
}

void PhysicsScene::DetachSolid(Volume& v) {
    Body* b = v.body;
    if (!b) return;
    v.body = nullptr;
    std::erase(b->volumes, &v);
    if (!b->rigidbody) {
        DestroyBody(*b);
        return;
    }
    // At once: the compound must not keep a shape that is about to go.
    b->dirty = true;
    Refresh(*b);
}

// Bodies

Body& PhysicsScene::CreateBody(Rigidbody* rb, Node& node) {
    auto owned = std::make_unique<Body>();
    Body& b = *owned;
    b.rigidbody = rb;
    b.node = &node;
    _bodies.push_back(std::move(owned));
    return b;
}

void PhysicsScene::DestroyBody(Body& b) {
    WakeAround(b);
    DropConstraints(b);
    RemoveFromWorld(b);
    for (Volume* v : b.volumes) v->body = nullptr;
    if (b.rigidbody && b.rigidbody->_body == &b) b.rigidbody->_body = nullptr;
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

// Builds the Bullet body, or rebuilds it when its shape or settings changed.
void PhysicsScene::Refresh(Body& b) {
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
    if (b.body && !b.dirty && want == b.applied) return;
    // A kinematic body turned dynamic keeps the velocity it moved with.
    if (b.body) SettleVelocity(b);

    // Take the body's own pose unless its node was moved since.
    bool fromBody = b.body && b.dynamic && b.node->GetTransformVersion() == b.seenVersion;
    btTransform nodePose = fromBody ? b.body->getWorldTransform() * Offset(b.offset * b.scale).inverse()
                                    : NodePose(*b.node);
    WakeAround(b);
    RemoveFromWorld(b);

    glm::vec3 oldOffset = b.offset;
    auto oldCompound = std::move(b.compound);
    btCollisionShape* shape = nullptr;
    b.scale = b.node->GetLossyScale();
    if (!b.rigidbody) {
        Volume& v = *b.volumes.front();
        shape = v.shape.get();
        b.offset = v.center;
        b.inertia = btVector3(0, 0, 0);
    } else if (b.volumes.empty()) {
        if (!b.placeholder) b.placeholder = std::make_unique<btSphereShape>(0.05f);
        shape = b.placeholder.get();
        b.offset = glm::vec3(0);
        float i = 0.4f * want.mass * 0.25f * 0.25f;
        b.inertia = btVector3(i, i, i);
    } else {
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
            float m = want.mass * (total > 0 ? v->volume / total : 1.0f / b.volumes.size());
            btVector3 own;
            v->shape->calculateLocalInertia(m, own);
            inertia += own + m * btVector3(d.y * d.y + d.z * d.z, d.x * d.x + d.z * d.z, d.x * d.x + d.y * d.y);
        }
        b.inertia = inertia;
        shape = b.compound.get();
    }

    bool dynamic = b.rigidbody && !want.kinematic;
    float mass = dynamic ? want.mass : 0;
    btVector3 inertia = dynamic ? b.inertia : btVector3(0, 0, 0);
    btTransform pose = nodePose * Offset(b.offset * b.scale);
    if (!b.body) {
        b.motion = std::make_unique<btDefaultMotionState>(pose);
        btRigidBody::btRigidBodyConstructionInfo info(mass, b.motion.get(), shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserIndex(kBodyObject);
        b.body->setUserPointer(&b);
        if (dynamic) {
            b.body->setLinearVelocity(ToBt(b.rigidbody->_velocity));
            b.body->setAngularVelocity(ToBt(b.rigidbody->_angularVelocity));
        }
    } else {
        b.body->setCollisionShape(shape);
        b.body->setMassProps(mass, inertia);
    }
    b.body->setWorldTransform(pose);
    b.body->setInterpolationWorldTransform(pose);
    b.motion->setWorldTransform(pose);

    int flags = b.body->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b.body->setCollisionFlags(flags);
    if (dynamic) {
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->setDeactivationTime(0);
        // Fast small limbs must not pass through the ground.
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 extent = mx - mn;
        float smallest = std::min({extent.x(), extent.y(), extent.z()});
        b.body->setCcdMotionThreshold(smallest * 0.5f);
        b.body->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.body->setCcdMotionThreshold(0);
    }
    b.body->setDamping(Damping(want.drag), Damping(want.angularDrag));
    b.body->setFlags(want.useGravity ? 0 : BT_DISABLE_WORLD_GRAVITY);
    b.body->setGravity(want.useGravity && dynamic ? _dynamics->getGravity() : btVector3(0, 0, 0));
    b.body->updateInertiaTensor();
    b.body->setUserIndex2(want.ignoreGroup);
    bool solid = !(b.rigidbody && b.volumes.empty());
    b.group = solid ? kSolid : 0;
    b.mask = solid ? (kSolid | kQuery) : 0;
    _dynamics->addRigidBody(b.body.get(), b.group, b.mask);
    b.inWorld = true;

    // Joint frames are kept relative to the body's centre; a new centre needs new joints.
    if (!Close(oldOffset, b.offset)) DropConstraints(b);
    b.dynamic = dynamic;
    b.applied = want;
    b.dirty = false;
    b.seenVersion = b.node->GetTransformVersion();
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
    if (!gone.body || !gone.inWorld) return;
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
    if (!rb) return;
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
    std::vector<std::pair<int, Body*>> moving;
    for (auto& b : _bodies)
        if (b->dynamic && b->body) moving.emplace_back(Depth(*b->node), b.get());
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

// Joints

int PhysicsScene::AddJoint(Rigidbody& a, Rigidbody& b, const glm::vec3& pivot, const glm::quat& frame,
                           const JointLimits& limits) {
    auto j = std::make_unique<Joint>();
    j->id = ++_lastJoint;
    j->a = Ref<Rigidbody>(a);
    j->b = Ref<Rigidbody>(b);
    btTransform p(ToBt(frame), ToBt(pivot));
    j->frameInNodeA = NodePose(a.GetNode()).inverse() * p;
    j->frameInNodeB = NodePose(b.GetNode()).inverse() * p;
    j->limits = limits;
    int id = j->id;
    _joints.push_back(std::move(j));
    return id;
}

void PhysicsScene::RemoveJoint(int id) {
    auto it = std::find_if(_joints.begin(), _joints.end(), [id](auto& j) { return j->id == id; });
    if (it == _joints.end()) return;
    if ((*it)->constraint) _dynamics->removeConstraint((*it)->constraint.get());
    _joints.erase(it);
}

void PhysicsScene::DropConstraints(Body& b) {
    for (auto& j : _joints) {
        if (!j->constraint || (j->bodyA != &b && j->bodyB != &b)) continue;
        _dynamics->removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->bodyA = j->bodyB = nullptr;
    }
}

// A joint is in the simulation while both its bodies exist and one of them
// is simulated; between two kinematic bodies it has nothing to do.
void PhysicsScene::UpdateJoints() {
    for (auto& j : _joints) {
        Rigidbody* ra = j->a.Get();
        Rigidbody* rb = j->b.Get();
        Body* a = ra ? ra->_body : nullptr;
        Body* b = rb ? rb->_body : nullptr;
        bool want = a && b && a->body && b->body && (a->dynamic || b->dynamic);
        if (j->constraint && (!want || a != j->bodyA || b != j->bodyB)) {
            _dynamics->removeConstraint(j->constraint.get());
            j->constraint.reset();
        }
        if (j->constraint || !want) continue;
        btTransform fa = Offset(a->offset * a->scale).inverse() * j->frameInNodeA;
        btTransform fb = Offset(b->offset * b->scale).inverse() * j->frameInNodeB;
        const JointLimits& l = j->limits;
        if (l.hinge) {
            auto hinge = std::make_unique<btHingeConstraint>(*a->body, *b->body, fa, fb, false);
            // Bullet measures the hinge angle the other way round from glm::angleAxis.
            hinge->setLimit(-l.high, -l.low);
            j->constraint = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
            cone->setLimit(l.swing, l.swing, l.twist);
            j->constraint = std::move(cone);
        }
        _dynamics->addConstraint(j->constraint.get(), true);
        j->bodyA = a;
        j->bodyB = b;
    }
}

// Ragdolls

void PhysicsScene::AddRagdoll(Ragdoll& r) {
    for (auto& x : _ragdolls)
        if (x.Get() == &r) return;
    _ragdolls.emplace_back(r);
}

void PhysicsScene::RemoveRagdoll(Ragdoll& r) {
    std::erase_if(_ragdolls, [&r](const Ref<Ragdoll>& x) { return !x || x.Get() == &r; });
}

glm::vec3 PhysicsScene::GetGravity() const { return ToGlm(_dynamics->getGravity()); }

void PhysicsScene::SetGravity(const glm::vec3& g) {
    _dynamics->setGravity(ToBt(g));
    for (auto& b : _bodies)
        if (b->body && b->dynamic && b->applied.useGravity) {
            b->body->setGravity(ToBt(g));
            b->body->activate(true);
        }
}

// The step

// Colliders' fields and node scale, read anew: a changed shape is rebuilt.
void PhysicsScene::SyncVolumes() {
    std::vector<Collider*> switched;
    for (auto& owned : _volumes) {
        Volume& v = *owned;
        Collider& c = *v.collider;
        if (c.isTrigger != v.isTrigger) {
            switched.push_back(&c);
            continue;
        }
        ColliderShape shape = c.GetShape();
        bool changed = !(shape == v.shapeDesc) || c.center != v.center;
        uint64_t version = v.node->GetTransformVersion();
        if (version != v.scaleVersion) {
            v.scaleVersion = version;
            if (!Close(v.node->GetLossyScale(), v.scale)) changed = true;
        }
        if (changed) {
            v.shapeDesc = shape;
            v.center = c.center;
            RefreshVolumeShape(v);
        }
    }
    for (Collider* c : switched) {
        RemoveVolume(*c);
        AddVolume(*c);
    }
}

void PhysicsScene::Prepare() {
    // Ragdolls first: their drivers decide whether their bodies are kinematic.
    auto ragdolls = _ragdolls;
    for (auto& r : ragdolls)
        if (Ragdoll* x = r.Get()) x->SyncMode();
    std::erase_if(_ragdolls, [](const Ref<Ragdoll>& x) { return !x; });

    SyncVolumes();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        Body& b = *_bodies[i];
        Refresh(b);
        PushPose(b);
        ApplyPending(b);
    }
    UpdateJoints();
}

void PhysicsScene::Step(float dt) {
    if (_stepping || dt <= 0) return;
    _stepping = true;
    Prepare();
    bool anyDynamic = std::any_of(_bodies.begin(), _bodies.end(), [](auto& b) { return b->dynamic && b->inWorld; });
    if (anyDynamic) {
        // Bullet works out every moving kinematic body's velocity itself.
        for (auto& b : _bodies) b->velocityDue = false;
        _dynamics->stepSimulation(dt, 0, dt);
    } else {
        // Nothing can be pushed: Bullet's step would only refresh its broadphase and give
        // kinematic bodies their poses and velocities. The poses are taken here; a velocity
        // is worked out only if asked for, as nothing in the world needs it.
        for (auto& b : _bodies) {
            if (!b->inWorld || b->body->getActivationState() == ISLAND_SLEEPING) continue;
            btTransform pose;
            b->motion->getWorldTransform(pose);
            b->velocityFrom = b->body->getInterpolationWorldTransform();
            b->velocityStep = dt;
            b->velocityDue = true;
            b->body->setWorldTransform(pose);
            b->body->setInterpolationWorldTransform(pose);
        }
    }
    PullPoses();
    std::vector<TriggerReport> reports;
    TrackTriggers(reports);
    _stepping = false;
    Deliver(reports);
}

// Trigger pairs: a pair is inside when the shapes overlap at the end of a
// step. A pair that did not overlap at either end may still have met on the
// way, so it is swept from the last pose to this one: a thin or fast volume
// then reports its entry (and its exit) even though it passed right through.
void PhysicsScene::TrackTriggers(std::vector<TriggerReport>& reports) {
    for (size_t i = 0; i < _volumes.size(); ++i) {
        Volume& v = *_volumes[i];
        v.index = i;
        uint64_t version = v.node->GetTransformVersion();
        v.moved = v.fresh || v.shapeChanged || version != v.poseVersion;
        if (v.moved) {
            v.current = VolumePose(v);
            v.poseVersion = version;
            v.shape->getAabb(v.current, v.currentMin, v.currentMax);
            if (v.query) v.query->setWorldTransform(v.current);
        }
        if (v.fresh) {
            v.previous = v.current;
            v.previousMin = v.currentMin;
            v.previousMax = v.currentMax;
        }
        v.sweptMin = v.previousMin;
        v.sweptMax = v.previousMax;
        v.sweptMin.setMin(v.currentMin);
        v.sweptMax.setMax(v.currentMax);
    }

    auto report = [&reports](Volume& a, Volume& b, bool enter) {
        uint64_t sa = a.collider->_serial, sb = b.collider->_serial;
        if (a.isTrigger) reports.push_back({a.ref, b.ref, sa, sb, enter});
        if (b.isTrigger) reports.push_back({b.ref, a.ref, sb, sa, enter});
    };

    auto forget = [](Volume& a, Volume& b) {
        std::erase_if(a.inside, [&b](const Volume::Touch& x) { return x.other == &b; });
    };
    FindNearPairs();
    for (size_t i = 0; i < _volumes.size(); ++i) {
        Volume& t = *_volumes[i];
        if (!t.isTrigger) continue;
        uint64_t mark = ++_lastMark;
        for (size_t n = 0; n < t.inside.size(); ++n) {
            t.inside[n].other->mark = mark;
            t.inside[n].other->markIndex = n;
        }
        bool left = false;
        // A pair is tested when their swept boxes meet, or when it was inside.
        auto test = [&](Volume& o, bool near) {
            o.seen = mark;
            Volume::Touch* touch = o.mark == mark ? &t.inside[o.markIndex] : nullptr;
            if (!near && !touch) return;
            btTransform relative = t.current.inverseTimes(o.current);
            // Within a millimetre of where they were when last found overlapping:
            // still overlapping. (Props that scroll with their course stay put.)
            if (touch && !t.shapeChanged && !o.shapeChanged &&
                (relative.getOrigin() - touch->relative.getOrigin()).length2() < 1e-6f &&
                std::abs(relative.getRotation().dot(touch->relative.getRotation())) > 1 - 1e-7f)
                return;
            bool now = near && AabbOverlap(t.currentMin, t.currentMax, o.currentMin, o.currentMax) &&
                       Overlaps(*t.shape, t.current, *o.shape, o.current);
            if (now && touch) {
                touch->relative = relative;
            } else if (now) {
                t.inside.push_back({&o, relative});
                o.inside.push_back({&t, relative.inverse()});
                report(t, o, true);
            } else if (touch) {
                touch->other = nullptr;  // dropped below: positions in the list must hold until then
                left = true;
                forget(o, t);
                report(t, o, false);
            } else if (!t.fresh && !o.fresh &&
                       TouchWhileMoving(*t.shape, t.previous, t.current, *o.shape, o.previous, o.current)) {
                report(t, o, true);
                report(t, o, false);
            }
        };
        for (Volume* o : t.near) test(*o, true);
        // Those inside whose swept boxes no longer meet this one's.
        for (size_t n = 0, count = t.inside.size(); n < count; ++n) {
            Volume* o = t.inside[n].other;
            if (!o || o->seen == mark || (o->isTrigger && o->index < t.index) || (!t.moved && !o->moved)) continue;
            test(*o, false);
        }
        if (left) std::erase_if(t.inside, [](const Volume::Touch& x) { return !x.other; });
    }

    for (auto& owned : _volumes) {
        Volume& v = *owned;
        v.previous = v.current;
        v.previousMin = v.currentMin;
        v.previousMax = v.currentMax;
        v.fresh = false;
        v.shapeChanged = false;
    }

    std::stable_sort(reports.begin(), reports.end(), [](const TriggerReport& x, const TriggerReport& y) {
        if (x.triggerSerial != y.triggerSerial) return x.triggerSerial < y.triggerSerial;
        if (x.otherSerial != y.otherSerial) return x.otherSerial < y.otherSerial;
        return x.enter && !y.enter;
    });
}

// The pairs of a trigger and another volume, on different nodes and one of
// them moved, whose swept boxes meet: a sweep along z, where the course runs,
// that opens each volume at its low z and tests it against the open ones it
// can pair with (a trigger against all, a solid against the triggers only).
void PhysicsScene::FindNearPairs() {
    if (_byZStale) {
        _byZ.clear();
        for (auto& v : _volumes) _byZ.push_back(v.get());
        _byZStale = false;
    }
    // A broken pose meets nothing; first, so that it keeps the rest in order.
    auto low = [](const Volume* v) {
        btScalar z = v->sweptMin.z();
        return std::isnan(z) ? -std::numeric_limits<btScalar>::infinity() : z;
    };
    // Nearly sorted from the last step: an insertion sort is about one pass.
    for (size_t i = 1; i < _byZ.size(); ++i) {
        Volume* v = _byZ[i];
        size_t j = i;
        for (; j > 0 && low(_byZ[j - 1]) > low(v); --j) _byZ[j] = _byZ[j - 1];
        _byZ[j] = v;
    }
    for (auto& v : _volumes)
        if (v->isTrigger) v->near.clear();
    _openAll.clear();
    _openTriggers.clear();
    auto pair = [](Volume& a, Volume& b) {
        if (a.node == b.node || (!a.moved && !b.moved)) return;
        if (!AabbOverlap(a.sweptMin, a.sweptMax, b.sweptMin, b.sweptMax)) return;
        bool aTests = a.isTrigger && (!b.isTrigger || a.index < b.index);
        if (aTests)
            a.near.push_back(&b);
        else
            b.near.push_back(&a);
    };
    auto sweep = [](std::vector<Volume*>& open, Volume& v, auto&& f) {
        const btScalar from = v.sweptMin.z();  // a broken pose (NaN) closes nothing
        size_t kept = 0;
        for (size_t k = 0; k < open.size(); ++k) {
            Volume* o = open[k];
            if (o->sweptMax.z() < from) continue;  // closed for good: the rest start later
            open[kept++] = o;
            f(*o);
        }
        open.resize(kept);
    };
    for (Volume* v : _byZ) {
        if (v->isTrigger)
            sweep(_openAll, *v, [&](Volume& o) { pair(*v, o); });
        else
            sweep(_openTriggers, *v, [&](Volume& o) { pair(*v, o); });
        _openAll.push_back(v);
        if (v->isTrigger) _openTriggers.push_back(v);
    }
    // Tested in registration order, as before the sweep.
    for (auto& v : _volumes)
        if (v->isTrigger)
            std::sort(v->near.begin(), v->near.end(), [](const Volume* a, const Volume* b) { return a->index < b->index; });
}

// Handlers may destroy or disable anything: every report and every handler
// is looked up again through its handle before it is called.
void PhysicsScene::Deliver(const std::vector<TriggerReport>& reports) {
    auto live = [](const TriggerReport& r) {
        Collider* t = r.trigger.Get();
        Collider* o = r.other.Get();
        return t && o && t->IsActiveAndEnabled() && o->IsActiveAndEnabled();
    };
    std::vector<Ref<Component>> handlers;
    for (const TriggerReport& r : reports) {
        if (!live(r)) continue;
        handlers.clear();
        for (auto& c : r.trigger->GetNode().GetAllComponents())
            if (ComponentCast<ITriggerHandler>(c.get())) handlers.emplace_back(c.get());
        for (auto& h : handlers) {
            if (!live(r)) break;
            Component* c = h.Get();
            if (!c || !c->IsActiveAndEnabled()) continue;
            auto* handler = ComponentCast<ITriggerHandler>(c);
            if (r.enter)
                handler->OnTriggerEnter(*r.other.Get());
            else
                handler->OnTriggerExit(*r.other.Get());
        }
    }
}

std::optional<RaycastHit> PhysicsScene::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, bool includeTriggers) {
    float length = glm::length(direction);
    if (length <= 0 || maxDistance <= 0) return std::nullopt;
    // Query what the nodes show now, not what the last step saw.
    SyncVolumes();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        Body& b = *_bodies[i];
        Refresh(b);
        bool moved = b.node->GetTransformVersion() != b.seenVersion;
        PushPose(b);
        if (moved && !b.dynamic) b.body->setWorldTransform(BodyPose(b));
    }
    for (auto& v : _volumes)
        if (v->query) v->query->setWorldTransform(VolumePose(*v));
    _dynamics->updateAabbs();

    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int child = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + direction / length * maxDistance);
    Closest hit(from, to);
    hit.m_collisionFilterGroup = kQuery;
    hit.m_collisionFilterMask = kSolid | (includeTriggers ? kTrigger : 0);
    _dynamics->rayTest(from, to, hit);
    if (!hit.hasHit() || !hit.m_collisionObject) return std::nullopt;

    Collider* collider = nullptr;
    const btCollisionObject* object = hit.m_collisionObject;
    if (object->getUserIndex() == kQueryObject) {
        collider = static_cast<Volume*>(object->getUserPointer())->collider;
    } else if (object->getUserIndex() == kBodyObject) {
        auto* b = static_cast<Body*>(object->getUserPointer());
        if (b->volumes.empty()) return std::nullopt;
        size_t index = hit.child >= 0 && static_cast<size_t>(hit.child) < b->volumes.size() ? hit.child : 0;
        collider = b->volumes[b->compound ? index : 0]->collider;
    }
    if (!collider) return std::nullopt;
    RaycastHit result;
    result.collider = collider;
    result.point = ToGlm(hit.m_hitPointWorld);
    result.normal = ToGlm(hit.m_hitNormalWorld.normalized());
    result.distance = hit.m_closestHitFraction * maxDistance;
    return result;
}

}  // namespace engine::physics_detail
