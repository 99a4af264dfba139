/*
 * Steps small worlds frame by frame and compares the node that carries Camera and CameraBrain with
 * the pose its VirtualCamera components should give it. The fixture owns the world and that eye
 * node; a test adds cameras and targets, runs frames, changes a priority or moves a target, and
 * runs on. A change shows only after the next step, because the brain does its work inside
 * World::Step. In the blend tests the frame count is the clock: the first frame after a change is
 * time zero, and eight more frames of kDt make half a second. The last test builds a rig from JSON
 * instead.
 */
#include "engine/camera_rig/CameraRig.h"
#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace engine;

namespace {

// A power of two, so that frame times add up exactly.
constexpr float kDt = 1.0f / 16;

// glm::angleAxis takes radians, hence the conversion. A positive yaw turns +z towards +x, so
// Yaw(90) sends the forward axis (0, 0, 1) to (1, 0, 0).
glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// The dot product of two unit quaternions is the cosine of half the angle between them, so the arc
// cosine is doubled. The absolute value is needed because q and -q are the same rotation.
float AngleBetween(const glm::quat& a, const glm::quat& b) {
    // Rounding can push the dot product just above 1, where acos gives NaN, so it is capped. Near
    // 1 the result is coarse: one float step below 1 already reads as about 0.04 degrees, which is
    // why the tests allow 0.05 or 0.1.
    return glm::degrees(2 * std::acos(std::min(1.0f, std::abs(glm::dot(a, b)))));
}

// Moves a node in the late phase, as an animation or a script would.
class LateMover : public Component {
public:
    Ref<Node> target;
    // Distance per frame, not per second: a test that wants a speed multiplies it by its own frame
    // time. Zero keeps the target still until a test sets it.
    glm::vec3 step{0};
    void LateUpdate() {
        // An unset reference gives null, and the frame then moves nothing.
        if (Node* t = target.Get()) t->SetPosition(t->GetPosition() + step);
    }
};

class CameraRigTest : public ::testing::Test {
protected:
    // The eye is a reference bound to a node of the world, so the world must be declared, and thus
    // built, before it.
    CameraRigTest() : eye(world.CreateNode("MainCamera")) {
        camera = &eye.AddComponent<Camera>();
        brain = &eye.AddComponent<CameraBrain>();
    }

    // The priority is written straight to the field, after the component exists. Cameras made here
    // count only from the next Run, and their creation order can matter when priorities tie.
    VirtualCamera& AddCamera(const std::string& name, glm::vec3 position, int priority, float fov = 60) {
        Node& n = world.CreateNode(name);
        n.SetPosition(position);
        auto& c = n.AddComponent<VirtualCamera>();
        c.priority = priority;
        c.fieldOfView = fov;
        return c;
    }
    // The default frame time is kDt, so Run(8) is exactly half a second. Tests about damping pass
    // a finer one.
    void Run(int frames, float dt = kDt) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
    // Reads the node, so it includes a kick; the brain's GetPose gives the pose without it.
    glm::vec3 Eye() const { return eye.GetPosition(); }

    World world;
    Node& eye;
    Camera* camera;
    CameraBrain* brain;
};

// Compares each axis on its own, so a failure names the axis that is off. A tolerance of 0 asks
// for equal values.
void ExpectNear(glm::vec3 actual, glm::vec3 expected, float tolerance, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// ---- which camera is live ----

struct LiveCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    // Builds cameras a, b, c (priorities 10, 20, 5 unless changed) and returns the expected live one.
    std::function<VirtualCamera*(VirtualCamera& a, VirtualCamera& b, VirtualCamera& c, World& w)> act;
};

// GoogleTest finds this by argument lookup and prints the name in failures; without it the struct
// would be dumped as raw bytes.
void PrintTo(const LiveCase& c, std::ostream* os) { *os << c.name; }

class LiveCameraTest : public CameraRigTest, public ::testing::WithParamInterface<LiveCase> {};

TEST_P(LiveCameraTest, BrainTakesTheRightCamera) {
    brain->blendTime = 0;  // cuts, so the eye sits on the live camera at once
    auto& a = AddCamera("a", {1, 0, 0}, 10);
    auto& b = AddCamera("b", {2, 0, 0}, 20);
    auto& c = AddCamera("c", {3, 0, 0}, 5);
    // One frame lets the brain settle on b first, so each case tests a change from a live camera
    // and not only a first choice.
    Run(1);
    VirtualCamera* expected = GetParam().act(a, b, c, world);
    Run(1);
    // The pointer is compared before it is used, and the position check is skipped when no camera
    // should be live.
    ASSERT_EQ(brain->GetLiveCamera(), expected);
    if (expected) {
        // Exact equality is right here because a cut copies the pose; a blend would still be on
        // its way.
        EXPECT_EQ(Eye(), expected->GetNode().GetPosition());
    }
}

INSTANTIATE_TEST_SUITE_P(
    CameraRig, LiveCameraTest,
    ::testing::Values(
        LiveCase{"HighestPriority", [](auto&, auto& b, auto&, World&) { return &b; }},
        LiveCase{"RaisedAbove", [](auto&, auto&, auto& c, World&) { c.SetPriority(30); return &c; }},
        LiveCase{"LoweredBelow", [](auto& a, auto& b, auto&, World&) { b.SetPriority(1); return &a; }},
        LiveCase{"RaisedToATieWins", [](auto& a, auto&, auto&, World&) { a.SetPriority(20); return &a; }},
        LiveCase{"FieldWrittenDirectlyCounts", [](auto&, auto&, auto& c, World&) { c.priority = 20; return &c; }},
        LiveCase{"SamePriorityAgainIsNoRaise", [](auto& a, auto& b, auto&, World&) {
            a.SetPriority(20);
            b.SetPriority(20);  // unchanged: b does not become newer than a
            return &a;
        }},
        LiveCase{"ReactivatedWinsATie", [](auto& a, auto& b, auto&, World&) {
            // Level with b at 20 and raised later, a would win this tie. Switching b off and on
            // makes b the newer one again.
            a.SetPriority(20);
            b.SetEnabled(false);
            b.SetEnabled(true);
            return &b;
        }},
        LiveCase{"DisabledIsSkipped", [](auto& a, auto& b, auto&, World&) { b.SetEnabled(false); return &a; }},
        LiveCase{"InactiveNodeIsSkipped", [](auto& a, auto& b, auto&, World&) { b.GetNode().SetActive(false); return &a; }},
        LiveCase{"DestroyedIsSkipped", [](auto& a, auto& b, auto&, World& w) { w.DestroyImmediate(b.GetNode()); return &a; }},
        LiveCase{"NoneLeft", [](auto& a, auto& b, auto& c, World&) -> VirtualCamera* {
            for (VirtualCamera* v : {&a, &b, &c}) v->SetEnabled(false);
            return nullptr;
        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CameraRigTest, NothingLiveLeavesTheCameraWhereItIs) {
    // With no virtual camera in the world, a brain that wrote a default pose would pull the eye
    // away from here.
    eye.SetPosition({7, 8, 9});
    Run(3);
    EXPECT_EQ(Eye(), glm::vec3(7, 8, 9));
    EXPECT_FALSE(brain->HasPose());
}

TEST_F(CameraRigTest, StillCameraLeavesTheNodeUntouched) {
    auto& cam = AddCamera("a", {1, 2, 3}, 10);
    Node& target = world.CreateNode("target");
    target.SetPosition({1, 2, 10});
    // The aim is worked out from the target in each frame, so the same answer must not count as a
    // new transform.
    cam.lookAt = &target;
    Run(2);
    // Two frames take the first cut and the aim out of the picture; the version read here is that
    // of a rig at rest.
    uint64_t version = eye.GetTransformVersion();
    Run(3);
    EXPECT_EQ(eye.GetTransformVersion(), version) << "render caches keyed on the transform stay valid";
}

// ---- blends ----

TEST_F(CameraRigTest, FirstLiveCameraIsCutTo) {
    AddCamera("a", {4, 5, 6}, 10, 35);
    Run(1);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(Eye(), glm::vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(camera->fieldOfView, 35);
}

TEST_F(CameraRigTest, ChangeBlendsOverHalfASecondWithEaseInOut) {
    auto& a = AddCamera("a", {0, 2, 0}, 10, 40);
    auto& b = AddCamera("b", {10, 2, 0}, 1, 80);
    a.GetNode().SetRotation(Yaw(0));
    b.GetNode().SetRotation(Yaw(90));
    // Only b sets a near clip. Camera a keeps the default of 0.1, which the half-way check below
    // relies on.
    b.nearClip = 1;
    Run(2);
    ASSERT_EQ(brain->GetLiveCamera(), &a);

    b.SetPriority(20);
    // Time zero of the blend: b is already the live camera, but the eye still stands at a's pose.
    Run(1);
    EXPECT_EQ(brain->GetLiveCamera(), &b);
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_EQ(Eye(), glm::vec3(0, 2, 0)) << "the frame of the change starts from the old pose";

    Run(1);  // 1/16 s in: an ease in-out starts slower than a straight line
    EXPECT_GT(Eye().x, 0);
    // One frame is 1/8 of the blend, where a straight line would be at 10 x 1/8 = 1.25; easing in
    // must stay below that.
    EXPECT_LT(Eye().x, 10 * (1.0f / 8));

    Run(3);  // 0.25 s: half way in every respect
    ExpectNear(Eye(), {5, 2, 0}, 1e-4f);
    EXPECT_NEAR(AngleBetween(eye.GetRotation(), Yaw(45)), 0, 0.1f);
    // Half way between 40 and 80.
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
    EXPECT_NEAR(camera->nearClip, (0.1f + 1) / 2, 1e-4f);
    EXPECT_TRUE(brain->IsBlending());

    Run(3);  // 7/16 s: nearly there, slowing down
    // At 7/8 of the blend a straight line would be at 8.75. Easing out is ahead of it by then; the
    // 0.01 is slack for rounding.
    EXPECT_GT(Eye().x, 10 * (7.0f / 8) - 0.01f);
    EXPECT_LT(Eye().x, 10);

    // The eighth frame after the change ends the blend, so the position is compared exactly and
    // not within a tolerance.
    Run(1);  // 0.5 s: the new camera exactly
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(Eye(), glm::vec3(10, 2, 0));
    EXPECT_NEAR(AngleBetween(eye.GetRotation(), Yaw(90)), 0, 0.05f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 80);
}

TEST(CameraRig, BlendTimeIsSceneDataAndZeroCuts) {
    for (float time : {0.0f, 1.0f}) {
        World w;
        Node& e = w.CreateNode("eye");
        auto& br = e.AddComponent<CameraBrain>();
        br.blendTime = time;
        Node& na = w.CreateNode("a");
        // This node stays at the origin, so half way to b at x 8 is x 4.
        na.AddComponent<VirtualCamera>().priority = 10;
        Node& nb = w.CreateNode("b");
        nb.SetPosition({8, 0, 0});
        auto& b = nb.AddComponent<VirtualCamera>();
        b.priority = 1;
        w.Step(kDt);
        b.SetPriority(20);
        // The frame of the change adds no blend time, so the eight steps after it are the full
        // half second.
        w.Step(kDt);
        for (int i = 0; i < 8; ++i) w.Step(kDt);  // half a second after the change
        if (time == 0) {
            EXPECT_EQ(e.GetPosition().x, 8);
        } else {
            EXPECT_NEAR(e.GetPosition().x, 4, 1e-4f) << "a one-second blend is half way after half a second";
        }
    }
}

TEST_F(CameraRigTest, PreviousCameraKeepsUpdatingDuringABlend) {
    Node& target = world.CreateNode("target");
    auto& a = AddCamera("a", {0, 0, 0}, 10);
    a.follow = &target;
    a.followOffset = {0, 1, 0};
    auto& b = AddCamera("b", {0, 1, 10}, 1);
    Run(1);
    b.SetPriority(20);
    Run(1);
    // Four frames of 2 units carry the target, and a with it, to x 8 just as the blend reaches its
    // middle.
    for (int i = 0; i < 4; ++i) {
        target.SetPosition(target.GetPosition() + glm::vec3(2, 0, 0));
        Run(1);
    }
    // Half way from where a is now (x 8), not from where it was when the blend began.
    ExpectNear(a.GetNode().GetPosition(), {8, 1, 0}, 1e-5f);
    // The middle of (8, 1, 0) and (0, 1, 10). Had a been frozen at the start of the blend, x would
    // be 0.
    ExpectNear(Eye(), {4, 1, 5}, 1e-4f);
}

TEST_F(CameraRigTest, ChangeDuringABlendContinuesFromTheBlendedPose) {
    auto& a = AddCamera("a", {0, 0, 0}, 10);
    auto& b = AddCamera("b", {10, 0, 0}, 1);
    Run(1);
    b.SetPriority(20);
    // One frame for the change and four of blending, so the eye is at x 5, half way to b.
    Run(5);
    glm::vec3 before = Eye();
    ASSERT_NEAR(before.x, 5, 1e-4f);

    a.SetPriority(30);
    Run(1);
    EXPECT_EQ(brain->GetLiveCamera(), &a);
    // The new blend starts at x 5. Starting from b's own pose would jump to x 10.
    ExpectNear(Eye(), before, 1e-5f, "no jump at the change");
    for (int i = 0; i < 8; ++i) {
        Run(1);
        // The way back to x 0 may neither overshoot a nor go beyond b.
        EXPECT_GE(Eye().x, -1e-4f) << "frame " << i;
        EXPECT_LE(Eye().x, 10 + 1e-4f) << "frame " << i;
    }
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_EQ(Eye(), glm::vec3(0, 0, 0));
}

TEST_F(CameraRigTest, BlendFromADestroyedCameraStartsWhereItWas) {
    auto& a = AddCamera("a", {0, 0, 0}, 30);
    AddCamera("b", {10, 0, 0}, 20);
    Run(1);
    // The node is gone before the brain next runs, so the blend can only start from a pose the
    // brain kept. The reference a must not be used after this.
    world.DestroyImmediate(a.GetNode());
    Run(1);
    EXPECT_EQ(Eye(), glm::vec3(0, 0, 0));
    Run(4);
    ExpectNear(Eye(), {5, 0, 0}, 1e-4f);
    Run(4);
    EXPECT_EQ(Eye(), glm::vec3(10, 0, 0));
}

// ---- following, aiming, damping ----

TEST_F(CameraRigTest, RigidFollowKeepsTheOffsetInTheTargetsSpaceAfterLateMoves) {
    Node& target = world.CreateNode("target");
    target.SetPosition({1, 0, 0});
    target.SetRotation(Yaw(90));  // the target's forward is world +x
    auto& cam = AddCamera("cam", {0, 0, 0}, 10);
    cam.follow = &target;
    cam.followOffset = {0, 2, -5};  // behind and above
    auto& mover = world.CreateNode("mover").AddComponent<LateMover>();
    mover.target = &target;
    mover.step = {0, 0, 1};
    Run(3);
    // Moved three times in the late phase; the brain still saw the last move.
    ExpectNear(target.GetPosition(), {1, 0, 3}, 1e-5f);
    // The yaw turns the offset (0, 2, -5) into (-5, 2, 0), which is added to the target at (1, 0,
    // 3). A brain that ran before the last late move would give z 2.
    ExpectNear(Eye(), {1 - 5, 2, 3}, 1e-4f);
}

TEST_F(CameraRigTest, LookAtAimsTheCamerasForwardAtTheTarget) {
    Node& target = world.CreateNode("target");
    target.SetPosition({10, 3, 10});
    auto& cam = AddCamera("cam", {0, 3, 0}, 10);
    cam.lookAt = &target;
    cam.lookAtOffset = {0, 1, 0};
    Run(1);
    glm::vec3 forward = eye.GetForward();
    // The point aimed at is the target plus the offset, (10, 4, 10), seen from (0, 3, 0).
    ExpectNear(forward, glm::normalize(glm::vec3(10, 1, 10)), 1e-4f);
    EXPECT_GT(eye.GetUp().y, 0) << "stays upright";
    EXPECT_GT(eye.GetRight().x, 0) << "left-handed: right of a +z-ish view is +x";
}

TEST_F(CameraRigTest, KickMovesTheCameraInItsOwnAxesButNeverThePoseABlendStartsFrom) {
    auto& a = AddCamera("A", {0, 5, -10}, 10, 60);
    a.GetNode().SetRotation(Yaw(90));
    Run(1);
    std::vector<glm::vec3> told;
    // Subscribed after the first frame, so the one frame that follows must give exactly one
    // notice. The callback reads the eye at that moment, which shows whether the node was already
    // moved.
    auto sub = brain->OnUpdated().Subscribe([&](const rx::Unit&) { told.push_back(Eye()); });
    // One unit along the camera's own +z, and 5 degrees off the field of view: 60 becomes 55.
    brain->SetKick({0, 0, 1}, -5);
    Run(1);
    ExpectNear(Eye(), glm::vec3(1, 5, -10), 1e-4f, "forward is +x after a quarter turn");
    ASSERT_EQ(told.size(), 1u);
    ExpectNear(told[0], Eye(), 0, "told once the camera stands where the frame films from");
    EXPECT_FLOAT_EQ(camera->fieldOfView, 55);
    ExpectNear(brain->GetPose().position, glm::vec3(0, 5, -10), 1e-6f, "the pose");
    // A blend from the kicked camera starts from its pose, not from where the kick put it.
    AddCamera("B", {0, 5, 10}, 20);
    // With the kick cleared, the next frame shows the bare start of the blend; an x of 1 would
    // mean the kick had leaked into the pose.
    brain->SetKick(glm::vec3(0), 0);
    Run(1);
    ExpectNear(Eye(), glm::vec3(0, 5, -10), 1e-4f, "the blend's first frame");
    EXPECT_FLOAT_EQ(camera->fieldOfView, 60);
}

TEST(CameraRig, DampingIsPerAxisAndTheSameAtAnyFrameRate) {
    std::vector<glm::vec3> after;
    for (float dt : {1.0f / 60, 1.0f / 20}) {
        World w;
        w.CreateNode("eye").AddComponent<CameraBrain>();
        Node& target = w.CreateNode("target");
        Node& n = w.CreateNode("cam");
        auto& cam = n.AddComponent<VirtualCamera>();
        cam.follow = &target;
        cam.followDamping = {0, 0, 1};
        // The first step puts the camera on the target at the origin, so the move below opens a
        // gap of exactly 10.
        w.Step(dt);
        target.SetPosition({10, 0, 10});
        w.Step(dt);
        EXPECT_EQ(n.GetPosition().x, 10) << "a rigid axis follows at once";
        EXPECT_LT(n.GetPosition().z, 10) << "a damped one lags";
        // One step has already run since the target moved, so one fewer is left to fill a second:
        // 59 more at 1/60, 19 more at 1/20. Rounding is needed because 1 / dt may fall just short
        // of the whole number, and the cast would drop a frame.
        int frames = static_cast<int>(std::lround(1 / dt)) - 1;
        for (int i = 0; i < frames; ++i) w.Step(dt);
        after.push_back(n.GetPosition());
    }
    // After the damping time 1% of the gap is left.
    EXPECT_NEAR(after[0].z, 9.9f, 1e-3f);
    // 1% of the gap of 10 is 0.1, so both frame rates must end at 9.9.
    EXPECT_NEAR(after[1].z, 9.9f, 1e-3f);
}

TEST_F(CameraRigTest, DampedCameraTrailsAMovingTargetAndCatchesUpWhenItStops) {
    Node& target = world.CreateNode("target");
    auto& cam = AddCamera("cam", {0, 0, 0}, 10);
    cam.follow = &target;
    cam.followOffset = {0, 0, -4};
    cam.followDamping = {0.5f, 0.5f, 0.5f};
    auto& mover = world.CreateNode("mover").AddComponent<LateMover>();
    mover.target = &target;
    constexpr float dt = 1.0f / 128;
    mover.step = {0, 0, 5 * dt};  // 5 m/s along +z
    Run(1, dt);
    float previousZ = cam.GetNode().GetPosition().z;
    // Three seconds, six times the damping time, so the lag has long been steady when it is
    // measured.
    for (int i = 0; i < 3 * 128; ++i) {
        Run(1, dt);
        float z = cam.GetNode().GetPosition().z;
        EXPECT_GT(z, previousZ) << "keeps moving with the target";
        // Strictly less, because a damped step closes only part of the gap.
        EXPECT_LT(z, target.GetPosition().z - 4) << "never passes its place";
        previousZ = z;
    }
    // At a steady speed the lag settles near speed x damping / ln(100).
    float lag = target.GetPosition().z - 4 - cam.GetNode().GetPosition().z;
    // 2.5 / ln(100) is about 0.54. The tolerance covers the difference between frames and
    // continuous motion, about 0.02 at this frame time.
    EXPECT_NEAR(lag, 5 * 0.5f / std::log(100.0f), 0.05f);

    mover.step = glm::vec3(0);
    // 64 frames of 1/128 s make the half second of damping, after which 1% of the lag should be
    // left; the check allows 2%.
    Run(64, dt);  // the damping time
    float rest = target.GetPosition().z - 4 - cam.GetNode().GetPosition().z;
    EXPECT_LT(rest, lag * 0.02f);
    EXPECT_GE(rest, 0);
}

// ---- content ----

TEST(CameraRigContent, SceneDataSetsTheRig) {
    // The process id keeps test runs that go on at the same time out of each other's directory.
    auto root = std::filesystem::temp_directory_path() / ("poseway-camera-rig-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the loader opens it.
    std::ofstream(root / "rig.json") << R"({"name": "Rig", "children": [
        {"id": "eye", "name": "Eye", "components": [{"type": "CameraBrain", "blendTime": 1.25}]},
        {"id": "target", "name": "Target"},
        {"id": "cam", "name": "Cam", "components": [{"type": "VirtualCamera", "priority": 7, "follow": "@target",
          "followOffset": [0, 2, -6], "followDamping": [0.5, 0, 1], "lookAt": "@target", "fieldOfView": 45}]}]})";
    ContentRegistry registry;
    // Makes the CameraBrain and VirtualCamera types known to the registry, without which the
    // file's component types would be unknown.
    RegisterCameraRigContent(registry);
    ContentLoader loader(registry, root.string());
    World world;
    Node& rig = Instantiate(world, *loader.LoadTemplate("rig.json"));
    // The scene is built by now, so the files can go before the checks, and a failed ASSERT cannot
    // leave them behind.
    std::filesystem::remove_all(root);

    auto* brain = rig.GetComponentInChildren<CameraBrain>();
    auto* cam = rig.GetComponentInChildren<VirtualCamera>();
    ASSERT_TRUE(brain && cam);
    EXPECT_FLOAT_EQ(brain->blendTime, 1.25f);
    EXPECT_EQ(cam->GetPriority(), 7);
    // The file refers to the node by its id, "target", while FindChild looks it up by its name,
    // "Target".
    EXPECT_EQ(cam->follow.Get(), rig.FindChild("Target"));
    EXPECT_EQ(cam->lookAt.Get(), rig.FindChild("Target"));
    EXPECT_EQ(cam->followOffset, glm::vec3(0, 2, -6));
    EXPECT_EQ(cam->followDamping, glm::vec3(0.5f, 0, 1));
    EXPECT_FLOAT_EQ(cam->fieldOfView, 45);
}

}  // namespace
