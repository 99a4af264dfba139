#include "engine/physics/internal/PhysicsScene.h"

#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/Shapes.h"

#include <algorithm>

namespace engine::physics_detail {

namespace scene_detail {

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

}  // namespace scene_detail

PhysicsScene::PhysicsScene() {
    // Bullet's default pools (4096 contacts and as many pair algorithms) take 4 MB to lay out at
    // start; a stage has far fewer, and any more come from the heap.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    _configuration = std::make_unique<btDefaultCollisionConfiguration>(pools);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<btDbvtBroadphase>();
    _filter = std::make_unique<scene_detail::GroupFilter>();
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
    // Room for a few touches now, so that a step's first touch of a new volume allocates none.
    v.inside.reserve(4);
    if (v.isTrigger) {
        v.near.reserve(4);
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
    _awakeStale = true;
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
    _awakeStale = true;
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
    _awakeStale = true;
}

void PhysicsScene::DetachSolid(Volume& v) {
    Body* b = v.body;
    if (!b) return;
    v.body = nullptr;
    _awakeStale = true;
    std::erase(b->volumes, &v);
    if (!b->rigidbody) {
        DestroyBody(*b);
        return;
    }
    // At once: the compound must not keep a shape that is about to go.
    b->dirty = true;
    Refresh(*b);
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
const std::vector<std::pair<Volume*, size_t>>& PhysicsScene::AwakeVolumes() {
    if (_awakeStale) {
        _awake.clear();
        for (size_t i = 0; i < _volumes.size(); ++i) {
            Volume* v = _volumes[i].get();
            if (!(v->asleep && v->body && v->body->asleep)) _awake.emplace_back(v, i);
        }
        _awakeStale = false;
    }
    return _awake;
}

void PhysicsScene::SyncVolumes() {
    std::vector<Collider*> switched;
    for (auto [volume, index] : AwakeVolumes()) {
        Volume& v = *volume;
        if (v.body && v.body->asleep) continue;  // read again when it wakes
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
    _ragdollsSyncing.assign(_ragdolls.begin(), _ragdolls.end());
    for (auto& r : _ragdollsSyncing)
        if (Ragdoll* x = r.Get()) x->SyncMode();
    _ragdollsSyncing.clear();
    std::erase_if(_ragdolls, [](const Ref<Ragdoll>& x) { return !x; });

    SyncVolumes();
    for (size_t i = 0; i < _bodies.size(); ++i) {
        Body& b = *_bodies[i];
        // An asleep limb's settings are its ragdoll's, read when it switches it.
        if (!b.asleep || b.dirty) Refresh(b);
        PushPose(b);
        ApplyPending(b);
    }
    UpdateJoints();
}

void PhysicsScene::Step(float dt) {
    if (_stepping || dt <= 0) return;
    _stepping = true;
    Prepare();
    bool anyDynamic = _dynamicBodies > 0 &&
                      std::any_of(_bodies.begin(), _bodies.end(), [](auto& b) { return b->dynamic && b->inWorld; });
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
    // The lists of the last step, lent out: a handler that steps again gets fresh ones.
    std::vector<TriggerReport> reports = std::move(_spareReports);
    reports.clear();
    TrackTriggers(reports);
    _stepping = false;
    Deliver(reports);
    reports.clear();
    _spareReports = std::move(reports);
}

std::optional<RaycastHit> PhysicsScene::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                bool includeTriggers) {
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
