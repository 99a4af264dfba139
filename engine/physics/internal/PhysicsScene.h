#pragma once
// The Bullet side of a PhysicsWorld: the bodies made of colliders, the
// trigger volumes and their pair states, the ragdoll joints, and the step
// that keeps all of them and the nodes in step. Internal to engine/physics.
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace engine::physics_detail {

struct Body;
struct Joint;

// One enabled collider, solid or trigger.
struct Volume {
    Collider* collider = nullptr;
    Ref<Collider> ref;
    Node* node = nullptr;
    bool isTrigger = false;
    ColliderShape shapeDesc;
    glm::vec3 center{0};
    glm::vec3 scale{1};
    uint64_t scaleVersion = 0;  // node transform version when the scale was read
    std::unique_ptr<btConvexShape> shape;
    float volume = 0;
    Body* body = nullptr;  // solid volumes: the body they are part of
    // Trigger tracking: the pose at the end of the last step and now.
    btTransform previous = btTransform::getIdentity(), current = btTransform::getIdentity();
    btVector3 previousMin, previousMax, currentMin, currentMax;
    btVector3 sweptMin, sweptMax;  // both poses
    uint64_t poseVersion = 0;
    bool fresh = true;  // no previous pose to sweep from
    bool moved = false;
    bool shapeChanged = true;
    bool asleep = false;  // part of an asleep body: not tracked
    // The volumes this one overlapped at the end of the last step (trigger
    // pairs only), each with where it stood relative to this one when last tested.
    struct Touch {
        Volume* other;
        btTransform relative;
    };
    std::vector<Touch> inside;
    uint64_t mark = 0;  // in `inside` of the trigger being tracked, at markIndex
    size_t markIndex = 0;
    uint64_t seen = 0;  // tested with the trigger being tracked
    size_t index = 0;   // in registration order, this step
    // Triggers only: the volumes whose swept boxes meet this one's this step,
    // of the pairs this trigger tests (a pair of triggers: the earlier one).
    std::vector<Volume*> near;
    // Triggers only: found by raycasts that ask for triggers.
    std::unique_ptr<btCollisionObject> query;
};

// What a Rigidbody's settings were when last applied.
struct BodySettings {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, kinematic = true;
    int ignoreGroup = 0;
    bool operator==(const BodySettings&) const = default;
};

// Bullet's default motion state multiplies every pose read or written by
// its centre-of-mass offset; ours is always the identity.
struct MotionState final : btDefaultMotionState {
    using btDefaultMotionState::btDefaultMotionState;
    void getWorldTransform(btTransform& pose) const override { pose = m_graphicsWorldTrans; }
    void setWorldTransform(const btTransform& pose) override { m_graphicsWorldTrans = pose; }
};

// A Bullet body: a Rigidbody with its node's solid colliders, or one solid
// collider on a node without a Rigidbody (then kinematic, following its node).
struct Body {
    Rigidbody* rigidbody = nullptr;
    Node* node = nullptr;
    std::vector<Volume*> volumes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // a Rigidbody without solid colliders
    std::unique_ptr<MotionState> motion;
    std::unique_ptr<btRigidBody> body;
    btVector3 inertia{1, 1, 1};
    glm::vec3 offset{0};  // the body's origin in node space before scale: centre of mass or collider centre
    glm::vec3 scale{1};
    bool dynamic = false;
    bool inWorld = false;
    // A driven ragdoll's limb: it still pushes what is simulated, but sets
    // off no triggers, and its settings and colliders are not read again
    // until its ragdoll switches it (the figure has hundreds of them).
    bool asleep = false;
    bool dirty = true;         // shape or settings must be (re)applied
    bool pending = true;       // its Rigidbody may hold forces not applied yet
    uint64_t seenVersion = 0;  // the node's transform version after our last read or write
    BodySettings applied;
    int group = 0, mask = 0;
    // Kinematic, moved by a step that Bullet did not take: the pose it moved
    // from, for its velocity when someone asks (see SettleVelocity).
    bool velocityDue = false;
    btTransform velocityFrom;
    btScalar velocityStep = 0;
    int constraints = 0;  // joints simulated on it now
};

// Works out a velocity left due, as Bullet's step would have.
void SettleVelocity(Body& b);

// Radians. A cone limits the frame's x axis; a hinge turns about its z axis.
struct JointLimits {
    bool hinge = false;
    float swing = 0, twist = 0;
    float low = 0, high = 0;
};

struct Joint {
    int id = 0;
    Ref<Rigidbody> a, b;
    btTransform frameInNodeA, frameInNodeB;  // the pivot relative to each node's rigid pose
    JointLimits limits;
    std::unique_ptr<btTypedConstraint> constraint;
    Body* bodyA = nullptr;
    Body* bodyB = nullptr;
};

struct TriggerReport {
    Ref<Collider> trigger, other;
    uint64_t triggerSerial = 0, otherSerial = 0;
    bool enter = true;
};

class PhysicsScene {
public:
    PhysicsScene();
    ~PhysicsScene();
    PhysicsScene(const PhysicsScene&) = delete;
    PhysicsScene& operator=(const PhysicsScene&) = delete;

    void AddVolume(Collider& c);
    void RemoveVolume(Collider& c);
    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddRagdoll(Ragdoll& r);
    void RemoveRagdoll(Ragdoll& r);
    int NewIgnoreGroup() { return ++_lastIgnoreGroup; }
    // A limb its ragdoll lets go: its settings, colliders and triggers are read again from the next step.
    void WakeLimb(Body& b) {
        b.asleep = false;
        _awakeStale = true;
    }
    // A joint pinning b to a at a world pose; simulated while both bodies exist.
    int AddJoint(Rigidbody& a, Rigidbody& b, const glm::vec3& pivot, const glm::quat& frame, const JointLimits& limits);
    void RemoveJoint(int id);

    glm::vec3 GetGravity() const;
    void SetGravity(const glm::vec3& g);

    void Step(float dt);
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      bool includeTriggers);

private:
    enum Group { kSolid = 1, kTrigger = 2, kQuery = 4 };
    // A Bullet object's user index: what its user pointer is, a Body or a trigger's Volume.
    enum ObjectKind { kBodyObject = 1, kQueryObject = 2 };

    // Volumes and the step (PhysicsScene.cpp).
    void RefreshVolumeShape(Volume& v);
    void AttachSolid(Volume& v);
    void DetachSolid(Volume& v);
    void SyncVolumes();
    const std::vector<std::pair<Volume*, size_t>>& AwakeVolumes();
    void Prepare();
    btTransform NodePose(const Node& node) const;
    btTransform BodyPose(const Body& b) const;
    btTransform VolumePose(const Volume& v) const;

    // Bodies (PhysicsSceneBodies.cpp).
    Body& CreateBody(Rigidbody* rb, Node& node);
    void DestroyBody(Body& b);
    void Refresh(Body& b);
    static BodySettings WantedSettings(const Body& b);
    static btCollisionShape& BuildBodyShape(Body& b, float mass);
    static void PlaceBody(Body& b, btCollisionShape& shape, const btTransform& pose, float mass, bool dynamic);
    void ApplySettings(Body& b, const btCollisionShape& shape, const BodySettings& want, bool dynamic);
    void RemoveFromWorld(Body& b);
    void PushPose(Body& b);
    void WakeAround(const Body& gone);
    void ApplyPending(Body& b);
    void PullPoses();

    // Joints (PhysicsSceneJoints.cpp).
    void DropConstraints(Body& b);
    void UpdateJoints();

    // Triggers (PhysicsSceneTriggers.cpp).
    void TrackTriggers(std::vector<TriggerReport>& reports);
    void UpdateVolumePoses();
    void FindNearPairs();
    void SetAsleep(Volume& v, bool asleep);
    void TrackTrigger(Volume& t, std::vector<TriggerReport>& reports);
    bool TestPair(Volume& t, Volume& o, bool near, uint64_t mark, std::vector<TriggerReport>& reports);
    static void AddReports(std::vector<TriggerReport>& reports, Volume& a, Volume& b, bool enter);
    void AdvanceVolumePoses();
    static void SortReports(std::vector<TriggerReport>& reports);
    void Deliver(const std::vector<TriggerReport>& reports);

    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _dynamics;

    std::vector<std::unique_ptr<Volume>> _volumes;  // in registration order
    // Those not asleep, or not yet noted as asleep, with their places in _volumes, made again
    // when that changes: a step looks only at these (a figure's driven limbs are the rest).
    std::vector<std::pair<Volume*, size_t>> _awake;
    bool _awakeStale = true;
    // The volumes by the low z of their swept boxes, kept sorted from step to
    // step (the course scrolls along z), and the sweep's scratch lists.
    std::vector<Volume*> _byZ;
    bool _byZStale = true;
    std::vector<Volume*> _openAll, _openTriggers;
    std::vector<std::unique_ptr<Body>> _bodies;  // in creation order
    std::vector<std::unique_ptr<Joint>> _joints;
    std::vector<Ref<Ragdoll>> _ragdolls;
    // Scratch lists kept from step to step, so that a step allocates none.
    std::vector<Ref<Ragdoll>> _ragdollsSyncing;
    std::vector<TriggerReport> _spareReports;
    std::vector<Ref<Component>> _spareHandlers;
    uint64_t _lastSerial = 0;
    uint64_t _lastMark = 0;
    int _lastJoint = 0;
    int _lastIgnoreGroup = 0;
    // A body or a joint came, went or changed since the joints were last looked at: until then
    // every joint is as UpdateJoints left it, and a figure has ten of them.
    bool _jointsStale = true;
    // Bodies in _bodies that are dynamic: a stage mostly has none, and then the passes
    // that only concern them need not visit thousands of kinematic limbs.
    int _dynamicBodies = 0;
    bool _stepping = false;
};

}  // namespace engine::physics_detail
