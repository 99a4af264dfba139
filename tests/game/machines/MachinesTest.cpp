/*
 * Tests small scene components and the helper that finds the main camera. The components blink a
 * target, pop up text, follow another node, face the camera or remove their node as it wakes. The
 * tests build a few nodes and compare transforms, active flags or the nodes still alive, in the
 * main after stepping the world by chosen frame times. Order matters in several of them: nodes and
 * components have to be created, shown or moved in the sequence given for the expected values to
 * hold.
 */
#include "game/machines/Billboard.h"
#include "game/machines/DestroyAwake.h"
#include "game/machines/MainCamera.h"
#include "game/machines/PosLateTraceXZ.h"
#include "game/machines/PosRotTrace.h"
#include "game/machines/PosTraceXZ.h"
#include "game/machines/PosTraceZ.h"
#include "game/machines/SwitchOnOff.h"
#include "game/machines/ui/TextPop.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace poseway;
using engine::Node;
using engine::Ref;

namespace {

::testing::AssertionResult Near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-5f) {
    // Compares each axis by itself. A NaN fails, since no comparison with it holds.
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(eps)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not near (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

struct BlinkCase {
    const char* name;
    bool targetStartsActive;
    float dt;
    std::string states;  // the target after each frame: 1 on, 0 off
};
void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.name; }

class SwitchOnOffTest : public ::testing::TestWithParam<BlinkCase> {};

// The target is off for 0.3 s, then on for 0.5 s, and time past a limit counts toward the next.
// With 0.125 s frames it turns on at the third (0.375 s, 0.075 over) and off at the seventh, when
// 0.075 + 4 * 0.125 = 0.575 passes 0.5.
TEST_P(SwitchOnOffTest, BlinksOffThenOnCarryingTheExcess) {
    const BlinkCase& c = GetParam();
    engine::World world;
    Node& target = world.CreateNode("target");
    target.SetActive(c.targetStartsActive);
    world.CreateNode("blinker").AddComponent<SwitchOnOff>().target = Ref<Node>(target);
    std::string seen;
    // The length of the expected string sets the number of frames.
    for (size_t i = 0; i < c.states.size(); ++i) {
        world.Step(c.dt);
        seen += target.IsActiveSelf() ? '1' : '0';
    }
    EXPECT_EQ(seen, c.states);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SwitchOnOffTest,
    ::testing::Values(
        // 0.25 s frames: on at 0.5 s (0.2 over), off at 1.0 s (0.2 over), on again already at 1.25 s.
        BlinkCase{"ExcessCarriesOver", false, 0.25f, "0110110"},
        // One switch per frame even when a frame spans several limits.
        BlinkCase{"OneSecondFrames", false, 1.0f, "101010"},
        // The scene's state is not read: on stays on for 0.3 s, is set on again, then off 0.5 s later.
        BlinkCase{"StartsActive", true, 0.125f, "1111110"}, BlinkCase{"StartsInactive", false, 0.125f, "0011110"}),
    [](const auto& info) { return std::string(info.param.name); });

struct TextPopWorld : ::testing::Test {
    engine::World world;
    Node& node = world.CreateNode("pop");
    Ref<Node> ref{node};

    TextPop& Pop(bool finishOnDestroy) {
        // Hidden before the component is added, so the pop waits until the test shows the node and
        // starts from the rest position set here.
        node.SetActive(false);
        node.SetLocalPosition({5, 10, 0});
        auto& pop = node.AddComponent<TextPop>();
        pop.finishOnDestroy = finishOnDestroy;
        return pop;
    }
    void Run(int frames, float dt = 0.05f) {
        for (int i = 0; i < frames; ++i) world.Step(dt);
    }
};

TEST_F(TextPopWorld, JumpsUpThenDropsBackToRest) {
    Pop(false);
    node.SetActive(true);
    world.Step(0.001f);
    // Rest height 10 plus the jump of 70; the tiny frame leaves the drop no time to show.
    EXPECT_NEAR(node.GetLocalPosition().y, 80, 0.1f) << "an instant jump of 70";
    Run(10);
    EXPECT_LT(node.GetLocalPosition().y, 80);
    // Brings the time to 1.051 s, past the end of the pop.
    Run(11);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 10);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().x, 5);
    EXPECT_TRUE(ref) << "kept when finishOnDestroy is off";
}

TEST_F(TextPopWorld, HiddenMidDropLandsAtRestAndPopsAgainWhenShown) {
    Pop(true);
    node.SetActive(true);
    Run(8);  // 0.4 s into the pop
    ASSERT_GT(std::abs(node.GetLocalPosition().y - 10), 1.0f);
    node.SetActive(false);
    // Hiding completes the pop on the spot, with no frame in between.
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 10);
    // Two seconds hidden, well beyond the one second after which a shown pop removes its node.
    Run(40);
    EXPECT_TRUE(ref) << "completing on hide does not run the destroying callback";
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 10);

    node.SetActive(true);
    world.Step(0.001f);
    // The height is 80 again because the second pop also starts from rest, not from where the
    // first was cut off.
    EXPECT_NEAR(node.GetLocalPosition().y, 80, 0.1f);
}

TEST_F(TextPopWorld, HiddenBeforeItsFirstFrameStillEndsAtRest) {
    Pop(true);
    node.SetActive(true);
    node.SetActive(false);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 10);
    // Runs 1.5 s, longer than a whole pop, so a sequence left over from the short showing would
    // have time to move the node.
    Run(30);
    EXPECT_FLOAT_EQ(node.GetLocalPosition().y, 10);
}

TEST_F(TextPopWorld, RemovesItsNodeOneSecondAfterShown) {
    Pop(true);
    node.SetActive(true);
    Run(19);  // 0.95 s
    EXPECT_TRUE(ref);
    Run(2);  // 1.05 s
    EXPECT_FALSE(ref);
}

TEST_F(TextPopWorld, DestroyedMidPopStopsTheSequence) {
    Pop(true);
    node.SetActive(true);
    Run(5);
    // The node reference is dead from here, so only the world is used. The 1.5 s that follow go
    // past the moment at which the pop would have removed the node itself.
    world.DestroyImmediate(node);
    Run(30);
    EXPECT_EQ(world.AttachModule<engine::TweenRunner>().GetActiveCount(), 0);
}

struct Mover : engine::Component {
    glm::vec3 step{1, 2, 3};
    // Moves by the same step each frame whatever the frame time, so three frames add exactly (3,
    // 6, 9).
    void Update() { GetNode().SetPosition(GetNode().GetPosition() + step); }
};

TEST(PositionTracers, FollowTheirAxesAndKeepTheRest) {
    engine::World world;
    Node& target = world.CreateNode("target");
    target.SetPosition({1, 2, 3});
    target.SetEulerAngles({10, 20, 30});
    Node& xz = world.CreateNode("xz");
    Node& lateXz = world.CreateNode("lateXz");
    Node& z = world.CreateNode("z");
    Node& both = world.CreateNode("both");
    // Differs from the target on each axis, so an axis that a tracer must leave alone keeps a
    // value of its own.
    for (Node* n : {&xz, &lateXz, &z, &both}) n->SetPosition({-7, 5, -9});
    xz.AddComponent<PosTraceXZ>().target = Ref<Node>(target);
    lateXz.AddComponent<PosLateTraceXZ>().target = Ref<Node>(target);
    z.AddComponent<PosTraceZ>().target = Ref<Node>(target);
    both.AddComponent<PosRotTrace>().target = Ref<Node>(target);
    // Moves the target after the tracers' own per-frame step: only the late ones see the new place.
    target.AddComponent<Mover>();

    for (int i = 0; i < 3; ++i) world.Step(1.0f / 60);
    glm::vec3 t = target.GetPosition();
    EXPECT_TRUE(Near(t, glm::vec3(4, 8, 12)));
    // One step behind: in the third frame it copied x 3 and z 9, and only then did the target go
    // on to x 4 and z 12. The y of 5 is its own.
    EXPECT_TRUE(Near(xz.GetPosition(), glm::vec3(3, 5, 9))) << "per frame, before the target's move";
    EXPECT_TRUE(Near(lateXz.GetPosition(), glm::vec3(t.x, 5, t.z)));
    EXPECT_EQ(z.GetPosition().x, -7.0f);
    EXPECT_EQ(z.GetPosition().y, 5.0f);
    // Equal to the target's final z, so this tracer copies after the move, as lateXz and both do.
    EXPECT_FLOAT_EQ(z.GetPosition().z, t.z);
    EXPECT_TRUE(Near(both.GetPosition(), t));
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(both.GetRotation(), target.GetRotation())), 1, 1e-5);
}

TEST(PositionTracers, LostTargetLeavesTheNodeWhereItIs) {
    engine::World world;
    Node& target = world.CreateNode("target");
    Node& z = world.CreateNode("z");
    // Away from the target, which was left at the origin: had the node followed it, z would read
    // 0.
    z.SetPosition({1, 1, 1});
    z.AddComponent<PosTraceZ>().target = Ref<Node>(target);
    world.DestroyImmediate(target);
    world.Step(1.0f / 60);
    EXPECT_TRUE(Near(z.GetPosition(), glm::vec3(1)));
}

struct BillboardWorld : ::testing::Test {
    engine::World world;
    Node& cameraNode = world.CreateNode("camera");
    engine::Camera& camera = cameraNode.AddComponent<engine::Camera>();
    Node& label = world.CreateNode("label");

    void SetUp() override {
        cameraNode.SetTag("MainCamera");
        cameraNode.SetPosition({0, 6, -8});
        // The camera is both pitched and turned, and the label stands off its view axis, so facing
        // the screen differs from facing the camera's position.
        cameraNode.SetEulerAngles({25, -35, 0});
        label.SetPosition({2, 1, 5});
    }
    glm::vec3 Forward() const { return cameraNode.GetForward(); }
};

TEST_F(BillboardWorld, FacesTheViewerParallelToTheScreen) {
    label.AddComponent<Billboard>();
    world.Step(1.0f / 60);
    // Only the camera's direction counts, not where the label stands.
    EXPECT_TRUE(Near(label.GetForward(), -Forward()));
    EXPECT_NEAR(label.GetRight().y, 0, 1e-5) << "world up stays up: no roll";
    EXPECT_GT(label.GetUp().y, 0);
    EXPECT_TRUE(Near(label.GetPosition(), glm::vec3(2, 1, 5)));
}

TEST_F(BillboardWorld, InverseTurnsWithTheCamera) {
    label.AddComponent<Billboard>().inverse = true;
    world.Step(1.0f / 60);
    EXPECT_TRUE(Near(label.GetForward(), Forward()));
    EXPECT_NEAR(label.GetRight().y, 0, 1e-5);
    // Follows the camera's later turns every frame.
    cameraNode.SetEulerAngles({0, 90, 0});
    world.Step(1.0f / 60);
    EXPECT_TRUE(Near(label.GetForward(), glm::vec3(1, 0, 0)));
}

TEST_F(BillboardWorld, TheTaggedCameraIsTheMainOne) {
    Node& other = world.CreateNode("other");
    other.AddComponent<engine::Camera>();
    other.SetEulerAngles({0, 180, 0});
    // The untagged camera comes first in the scene, the tagged one wins.
    cameraNode.SetParent(&world.CreateNode("rig"));
    // Guards the setup: the rig was created after other, so a plain search meets other first.
    // Without this order the test could pass even if the tag were ignored.
    ASSERT_EQ(world.FindComponent<engine::Camera>(true), other.GetComponent<engine::Camera>());
    label.AddComponent<Billboard>().inverse = true;
    world.Step(1.0f / 60);
    EXPECT_TRUE(Near(label.GetForward(), Forward()));
}

TEST(MainCameraRefTest, KeepsTheTaggedCameraAndLooksAgainOnceItIsNoLongerMain) {
    engine::World world;
    auto camera = [&](const char* name, const char* tag) -> engine::Camera& {
        Node& n = world.CreateNode(name);
        n.SetTag(tag);
        return n.AddComponent<engine::Camera>();
    };
    engine::Camera& screen = camera("Screen", "");
    engine::Camera& main = camera("Main", "MainCamera");
    engine::Camera* late = nullptr;
    // One ref lives through all the steps, since what it keeps from one Get to the next is the
    // thing tested.
    MainCameraRef ref;
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* found;
    };
    const Step steps[] = {
        {"the tagged one", [] {}, "Main"},
        {"it is switched off: the screen camera stands in", [&] { main.SetEnabled(false); }, "Screen"},
        {"a tagged one comes: the stand-in was not kept", [&] { late = &camera("Late", "MainCamera"); }, "Late"},
        {"the first one is back: the kept one stays", [&] { main.SetEnabled(true); }, "Late"},
        {"the kept one loses its tag", [&] { late->GetNode().SetTag(""); }, "Main"},
        {"the kept one is destroyed", [&] { world.DestroyImmediate(main.GetNode()); }, "Screen"},
        {"none left",
         [&] {
             world.DestroyImmediate(screen.GetNode());
             world.DestroyImmediate(late->GetNode());
         },
         ""},
    };
    for (const auto& step : steps) {
        step.change();
        engine::Camera* found = ref.Get(world);
        // An empty name stands for no camera found, as in the last step.
        EXPECT_EQ(found ? found->GetNode().GetName() : "", step.found) << step.what;
    }
}

TEST(DestroyAwakeTest, RemovesItsNodeAtOnceWhenCreated) {
    // Counts through a pointer into the test, so the number can still be read after the component
    // itself is destroyed.
    struct Probe : engine::Component {
        int* enabled;
        explicit Probe(int* e) : enabled(e) {}
        void OnEnable() override { ++*enabled; }
    };
    engine::World world;
    int enabled = 0;
    // Inside a template build: the node goes as the build finishes; its siblings stay.
    world.BeginBatch();
    Node& root = world.CreateNode("root");
    Node& doomed = world.CreateNode("doomed", &root);
    Node& child = world.CreateNode("child", &doomed);
    // Taken before the batch ends, since the plain references to doomed and child dangle
    // afterwards.
    Ref<Node> doomedRef(doomed), childRef(child);
    doomed.AddComponent<DestroyAwake>();
    doomed.AddComponent<Probe>(&enabled);
    child.AddComponent<Probe>(&enabled);
    world.CreateNode("kept", &root).AddComponent<Probe>(&enabled);
    // Ending the batch wakes DestroyAwake, which takes doomed and its child away before their
    // probes are enabled.
    world.EndBatch();
    EXPECT_FALSE(doomedRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(enabled, 1) << "only the kept node's component was enabled";

    // Added to a live node: gone before the call returns, not at the end of the frame.
    Node& live = world.CreateNode("live");
    Ref<Node> liveRef(live);
    // Outside a batch the component wakes within this call, so the reference that AddComponent
    // returns must not be used.
    live.AddComponent<DestroyAwake>();
    EXPECT_FALSE(liveRef);
    world.Step(1.0f / 60);
    // Only the node named root is left at the top of the scene.
    EXPECT_EQ(world.GetRoot().GetChildCount(), 1u);
}

}  // namespace
