/*
 * Checks when handlers on a trigger's node hear another collider enter and leave, in which order,
 * and what they hear when either side is disabled, inactive or destroyed. A test places nodes with
 * colliders in a World, moves them by setting positions and lets RunSteps turn the overlaps into
 * reports. Recorder and the handlers defined below append to a shared Log, in which T<V means that
 * V entered T and T>V that V left it. The handlers defined below hold the Log by reference, so
 * each test declares it before the World they live in.
 */
#include "tests/engine/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;
using namespace physics_test;

namespace {

using Log = std::vector<std::string>;

enum class Shape { Box, Sphere, Capsule };

// The sizes are chosen to suit the positions in EnterExitTest: with centres 4 apart each pairing
// used there is clear, with centres 0.4 apart it overlaps. The capsule lies along X, the axis of
// travel.
Collider& AddShape(Node& node, Shape shape, bool trigger) {
    switch (shape) {
        case Shape::Box: return AddBox(node, {1, 1, 1}, trigger);
        case Shape::Sphere: return AddSphere(node, 0.5f, trigger);
        case Shape::Capsule: {
            auto& c = node.AddComponent<CapsuleCollider>();
            c.radius = 0.3f;
            c.height = 1.6f;
            c.direction = Axis::X;
            c.isTrigger = trigger;
            return c;
        }
    }
    // Reached only by a value outside the enumerators; it gives the function a result on that path
    // too.
    return AddBox(node, {1, 1, 1}, trigger);
}

struct EnterExitCase {
    const char* name;
    Shape triggerShape;
    Shape visitorShape;
    // When set, the visitor gets a Recorder as well and both sides are expected to report.
    bool visitorIsTrigger;
    // When set, the visitor stays at x = -4 and the trigger is moved instead, through the same
    // relative positions.
    bool triggerMoves;
};

class EnterExitTest : public ::testing::TestWithParam<EnterExitCase> {};

// Entry and exit are reported on the step in which the overlap begins or ends, and moving about
// inside adds nothing. The last step comes back in, to show that an exit leaves the pair ready for
// a new entry.
TEST_P(EnterExitTest, EntersOnceLeavesAndEntersAgain) {
    const auto& c = GetParam();
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddShape(trigger, c.triggerShape, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = Place(world, "V", {-4, 0, 0});
    AddShape(visitor, c.visitorShape, c.visitorIsTrigger);
    if (c.visitorIsTrigger) visitor.AddComponent<Recorder>(log);
    Node& mover = c.triggerMoves ? trigger : visitor;
    // x is the visitor's position relative to the trigger, whichever of them moves. With the
    // visitor fixed at -4, x = -0.4 puts the trigger at -3.6, which leaves the visitor 0.4 to its
    // left; x = -4 gives the trigger's starting place, 0.
    auto placeVisitorAt = [&](float x) {
        if (c.triggerMoves)
            mover.SetPosition({-4 - x, 0, 0});
        else
            mover.SetPosition({x, 0, 0});
    };

    // Grows along with the log, so each step compares the whole history and a surplus report fails
    // at the step that caused it.
    Log expected;
    auto stepAt = [&](float x, std::vector<std::string> heard) {
        placeVisitorAt(x);
        RunSteps(world, 1);
        for (auto& h : heard) expected.push_back(h);
        EXPECT_EQ(log, expected) << "visitor at x = " << x;
    };
    bool both = c.visitorIsTrigger;
    stepAt(-4, {});
    // With two triggers T reports before V; T's collider was added first.
    stepAt(-0.4f, both ? Log{"T<V", "V<T"} : Log{"T<V"});
    stepAt(0.1f, {});
    stepAt(0, {});
    stepAt(4, both ? Log{"T>V", "V>T"} : Log{"T>V"});
    stepAt(5, {});
    stepAt(0.2f, both ? Log{"T<V", "V<T"} : Log{"T<V"});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, EnterExitTest,
    ::testing::Values(EnterExitCase{"BoxBySphere", Shape::Box, Shape::Sphere, false, false},
                      EnterExitCase{"SphereByBox", Shape::Sphere, Shape::Box, false, false},
                      EnterExitCase{"CapsuleByBox", Shape::Capsule, Shape::Box, false, false},
                      EnterExitCase{"BoxByCapsule", Shape::Box, Shape::Capsule, false, false},
                      EnterExitCase{"TriggerMovesOverStillSphere", Shape::Box, Shape::Sphere, false, true},
                      EnterExitCase{"TwoTriggersBothHear", Shape::Sphere, Shape::Box, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct FastCase {
    const char* name;
    bool triggerMoves;
    // Distance in x between the two paths. The trigger reaches to x = 1 and the sphere's radius is
    // 0.25, so an offset of 1.2 still overlaps it by 0.05, while at 3 the sphere's near edge stays
    // at 2.75.
    float sideOffset;
    Log expected;
};

class FastTest : public ::testing::TestWithParam<FastCase> {};

// 500 units per second is 10 units a step, a hundred times the trigger's depth:
// no step ends with the two overlapping, yet the passage is seen once.
TEST_P(FastTest, ThinTriggerPassedAt500UnitsPerSecond) {
    const auto& c = GetParam();
    Log log;
    World world;
    const float perStep = 500 * kDt;
    Node& trigger = Place(world, "T", {0, 0, c.triggerMoves ? 25.0f : 0.0f});
    AddBox(trigger, {2, 2, 0.1f}, true);
    trigger.AddComponent<Recorder>(log);
    // The mover starts 25 away, so its steps end at distances 15, 5, 5, 15 and 25 from the other
    // node. The third move jumps from 5 before to 5 behind, and the two overlap only within 0.3 of
    // the centre.
    Node& visitor = Place(world, "V", {c.sideOffset, 0, c.triggerMoves ? 0.0f : -25.0f});
    AddSphere(visitor, 0.25f);
    // A step at the starting place, so that the first move already has an earlier position to be
    // swept from.
    RunSteps(world, 1);
    for (int i = 0; i < 5; ++i) {
        Node& mover = c.triggerMoves ? trigger : visitor;
        glm::vec3 p = mover.GetPosition();
        p.z += c.triggerMoves ? -perStep : perStep;
        mover.SetPosition(p);
        RunSteps(world, 1);
    }
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Passes, FastTest,
                         ::testing::Values(FastCase{"VolumeThroughStillTrigger", false, 0, {"T<V", "T>V"}},
                                           FastCase{"TriggerOverStillVolume", true, 0, {"T<V", "T>V"}},
                                           FastCase{"EdgeGrazed", false, 1.2f, {"T<V", "T>V"}},
                                           FastCase{"PassingBesideIsNoEntry", false, 3, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A course scrolls trigger and visitor together while the visitor creeps out
// half a millimetre a step: the exit comes where the shapes part.
TEST(Trigger, CreepingOutOfAScrollingTriggerIsAnExitInTime) {
    Log log;
    World world;
    Node& course = Place(world, "Course", {0, 0, 0});
    Node& trigger = world.CreateNode("T", &course);
    AddBox(trigger, {1, 1, 1}, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = world.CreateNode("V", &course);
    visitor.SetLocalPosition({0.3f, 0, 0});
    AddSphere(visitor, 0.1f);
    RunSteps(world, 1);
    ASSERT_EQ(log, Log{"T<V"});
    float leftAt = 0;
    // leftAt doubles as the stop flag: 0 means no exit yet, which works because the visitor's
    // local x is above 0.3 throughout. The 800 steps would carry it to 0.7, well past the expected
    // exit at step 600.
    for (int i = 1; i <= 800 && leftAt == 0; ++i) {
        // The shared motion is 0.3 a step, 600 times the creep, so the exit has to come from the
        // relative position and not from how far either shape travelled in the world.
        course.SetPosition({0, 0, 0.3f * i});
        visitor.SetLocalPosition({0.3f + 0.0005f * i, 0, 0});
        RunSteps(world, 1);
        if (log.size() > 1) leftAt = visitor.GetLocalPosition().x;
    }
    EXPECT_EQ(log, (Log{"T<V", "T>V"}));
    // The box's half width of 0.5 plus the radius of 0.1 makes 0.6. The tolerance equals ten steps
    // of creep.
    EXPECT_NEAR(leftAt, 0.6f, 0.005f) << "the sphere's edge passes the box's face at x = 0.6";
}

// A scrolling row of triggers, passed by visitors going both ways along it
// (they overtake each other and every trigger in z order), one of them faster
// than the triggers are deep, and one beside the row: each trigger hears each
// visitor of the row come and go exactly once, entry first.
TEST(Trigger, RowPassedBothWaysHearsEveryVisitorOnceEach) {
    Log log;
    World world;
    Node& course = Place(world, "Course", {0, 0, 0});
    const int n = 15;
    for (int i = 0; i < n; ++i) {
        Node& t = world.CreateNode("T" + std::to_string(i), &course);
        // The triggers sit at z = 0, 3, up to 42 and are 1 deep, which leaves gaps of 2 between
        // them.
        t.SetLocalPosition({0, 0, 3.0f * i});
        AddBox(t, {1, 1, 1}, true);
        t.AddComponent<Recorder>(log);
    }
    Node& down = Place(world, "A", {0, 0, 50});
    AddBox(down, {0.5f, 0.5f, 0.5f});
    Node& up = Place(world, "B", {0.2f, 0, -5});
    AddSphere(up, 0.3f);
    Node& fast = Place(world, "C", {0, 0.1f, -8});
    // C is a trigger itself but has no Recorder, so its meetings with A and B leave no line in the
    // log.
    AddBox(fast, {0.4f, 0.4f, 0.05f}, true);
    // D runs level with A, but its near edge is at x = 2.5 and the triggers end at 0.5.
    Node& beside = Place(world, "D", {3, 0, 50});
    AddSphere(beside, 0.5f);
    for (int step = 1; step <= 100; ++step) {
        course.SetPosition({0, 0, -0.05f * step});
        down.SetPosition({0, 0, 50 - 0.7f * step});
        beside.SetPosition({3, 0, 50 - 0.7f * step});
        up.SetPosition({0.2f, 0, -5 + 0.7f * step});
        // Moves 5 a step, so it can jump over a whole trigger. From step 14 on, where the sum
        // would be 62, it is held at 60, beyond the end of the row.
        fast.SetPosition({0, 0.1f, std::min(-8 + 5.0f * step, 60.0f)});
        RunSteps(world, 1);
    }
    for (int i = 0; i < n; ++i) {
        const std::string t = "T" + std::to_string(i);
        for (const char* v : {"A", "B", "C"}) {
            // The names are matched in full, so T1<A is not mistaken for T11<A. If both reports
            // are missing, both iterators are end() and the order check fails along with the
            // counts.
            auto enter = std::find(log.begin(), log.end(), t + "<" + v);
            auto exit = std::find(log.begin(), log.end(), t + ">" + v);
            EXPECT_EQ(std::count(log.begin(), log.end(), t + "<" + v), 1) << t << " and " << v;
            EXPECT_EQ(std::count(log.begin(), log.end(), t + ">" + v), 1) << t << " and " << v;
            EXPECT_LT(enter, exit) << t << " and " << v;
        }
    }
    // 15 triggers, 3 visitors and 2 reports each make 90 lines.
    EXPECT_EQ(log.size(), static_cast<size_t>(n * 3 * 2)) << "nothing else, and nothing of D";
}

// The visitor goes from z = -10 to 10 in a single step, straight through the trigger, which a
// swept move would report as an entry and an exit. SkipSweep is called before the step that
// handles the jump, so only the end position counts.
TEST(Trigger, PlacedFarAwayWithoutSweepReportsNothingOnTheWay) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {2, 2, 0.1f}, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = Place(world, "V", {0, 0, -10});
    auto& sphere = AddSphere(visitor, 0.25f);
    RunSteps(world, 1);
    visitor.SetPosition({0, 0, 10});
    sphere.SkipSweep();
    RunSteps(world, 1);
    EXPECT_TRUE(log.empty());
}

struct DisableCase {
    const char* name;
    bool disableTrigger;
};

class DisableTest : public ::testing::TestWithParam<DisableCase> {};

// Runs once with the trigger's collider switched and once with the visitor's; the expected log is
// the same for both sides.
TEST_P(DisableTest, DisabledColliderReportsNothingAndWorksWhenEnabledAgain) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    auto& triggerBox = AddBox(trigger, {1, 1, 1}, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = Place(world, "V", {-3, 0, 0});
    auto& visitorBox = AddBox(visitor, {1, 1, 1});
    Collider& off = GetParam().disableTrigger ? static_cast<Collider&>(triggerBox) : visitorBox;
    RunSteps(world, 1);

    off.SetEnabled(false);
    visitor.SetPosition({0, 0, 0});
    RunSteps(world, 3);
    visitor.SetPosition({3, 0, 0});
    RunSteps(world, 1);
    // Leaves the visitor inside, so that enabling the collider below must produce the entry
    // without a move.
    visitor.SetPosition({0.2f, 0, 0});
    RunSteps(world, 1);
    EXPECT_TRUE(log.empty());

    off.SetEnabled(true);
    // Two steps, to show that the entry is reported once and not repeated while the overlap lasts.
    RunSteps(world, 2);
    EXPECT_EQ(log, Log{"T<V"}) << "enabled again while inside is an entry";

    // Switched off while inside: no exit, and back on is an entry again.
    off.SetEnabled(false);
    RunSteps(world, 1);
    off.SetEnabled(true);
    RunSteps(world, 1);
    EXPECT_EQ(log, (Log{"T<V", "T<V"}));
}

INSTANTIATE_TEST_SUITE_P(Sides, DisableTest,
                         ::testing::Values(DisableCase{"Trigger", true}, DisableCase{"Visitor", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The nodes overlap from the start, so only SetActive decides whether the visitor is heard;
// switching it on counts as an entry although nothing moved.
TEST(Trigger, InactiveNodeIsNotThere) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {1, 1, 1}, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = Place(world, "V", {0, 0, 0});
    AddBox(visitor, {1, 1, 1});
    visitor.SetActive(false);
    RunSteps(world, 2);
    EXPECT_TRUE(log.empty());
    visitor.SetActive(true);
    RunSteps(world, 1);
    EXPECT_EQ(log, Log{"T<V"});
}

struct DestroyCase {
    const char* name;
    bool immediate;
};

class DestroyColliderTest : public ::testing::TestWithParam<DestroyCase> {};

// Removing a collider while it is inside gives no exit, whether it goes at once or later, and the
// node's other components stay.
TEST_P(DestroyColliderTest, DestroyingTheColliderAloneKeepsTheNode) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {1, 1, 1}, true);
    trigger.AddComponent<Recorder>(log);
    Node& visitor = Place(world, "V", {0, 0, 0});
    auto& sphere = AddSphere(visitor, 0.5f);
    // Its address is compared below to show that this very component outlived the collider. V's
    // collider is no trigger, so the expected log has no line from this Recorder.
    auto& keeper = visitor.AddComponent<Recorder>(log);
    RunSteps(world, 1);
    ASSERT_EQ(log, Log{"T<V"});

    if (GetParam().immediate)
        world.DestroyImmediate(sphere);
    else
        world.Destroy(sphere);
    // Gives the deferred Destroy a step in which to take effect before the node is moved about.
    RunSteps(world, 1);
    // Ends at x = 0, inside the trigger, so the sphere added below overlaps at once.
    for (float x : {4.0f, 0.0f, 4.0f, 0.0f}) {
        visitor.SetPosition({x, 0, 0});
        RunSteps(world, 1);
    }
    EXPECT_EQ(log, Log{"T<V"}) << "no exit and no entry without the collider";
    EXPECT_EQ(visitor.GetComponent<Collider>(), nullptr);
    EXPECT_EQ(visitor.GetComponent<Recorder>(), &keeper);

    AddSphere(visitor, 0.5f);
    RunSteps(world, 1);
    EXPECT_EQ(log, (Log{"T<V", "T<V"})) << "a new collider on the same node is heard";
}

INSTANTIATE_TEST_SUITE_P(When, DestroyColliderTest,
                         ::testing::Values(DestroyCase{"AtOnce", true}, DestroyCase{"AtEndOfFrame", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroys the node of whatever enters, at once.
class Crusher : public Component, public ITriggerHandler {
public:
    explicit Crusher(Log& log) : _log(log) {}
    void OnTriggerEnter(Collider& other) override {
        // The name has to be read before the node is destroyed on the next line, since other goes
        // with it.
        _log.push_back("crush " + other.GetNode().GetName());
        GetWorld().DestroyImmediate(other.GetNode());
    }

private:
    Log& _log;
};

// The visitors' centres are at y = 2.2 and span 1.7 to 2.7, so they touch both T, which ends at 2,
// and U, which begins at 2.5. One step therefore has reports for both triggers, and T's handler
// destroys the visitors before U's are delivered.
TEST(Trigger, HandlerDestroyingTheOtherNodeDuringDeliveryIsSafe) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {4, 4, 4}, true);
    trigger.AddComponent<Crusher>(log);
    trigger.AddComponent<Recorder>(log);         // after the crusher: the entering nodes are gone by then
    Node& above = Place(world, "U", {0, 3, 0});  // touches the visitors, not T
    AddBox(above, {1, 1, 1}, true);
    above.AddComponent<Recorder>(log);
    for (const char* name : {"A", "B", "C"}) {
        Node& v = Place(world, name, {-10, 2.2f, 0});
        AddSphere(v, 0.5f);
        // Without gravity the bodies keep the height at which they touch both triggers.
        v.AddComponent<Rigidbody>().useGravity = false;
    }
    RunSteps(world, 1);
    ASSERT_TRUE(log.empty());
    for (const char* name : {"A", "B", "C"}) world.GetRoot().FindChild(name)->SetPosition({0, 2.2f, 0});
    RunSteps(world, 1);
    EXPECT_EQ(log, (Log{"crush A", "crush B", "crush C"})) << "U's reports of the crushed nodes are dropped";
    for (const char* name : {"A", "B", "C"}) EXPECT_EQ(world.GetRoot().FindChild(name), nullptr);
    // Further steps must not bring exits for nodes that are already gone.
    RunSteps(world, 3);
    EXPECT_EQ(log.size(), 3u);
}

// Destroys its own node on the first entry.
class SelfDestroyer : public Component, public ITriggerHandler {
public:
    explicit SelfDestroyer(Log& log) : _log(log) {}
    void OnTriggerEnter(Collider& other) override {
        // Logged first, because the next line destroys the node this handler sits on; nothing of
        // the handler is used after that.
        _log.push_back("bye on " + other.GetNode().GetName());
        GetWorld().DestroyImmediate(GetNode());
    }

private:
    Log& _log;
};

// A and B overlap T in the same step, but T is gone after A's report, so B's is never delivered.
TEST(Trigger, HandlerDestroyingItsOwnNodeEndsItsReports) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {4, 4, 4}, true);
    trigger.AddComponent<SelfDestroyer>(log);
    for (const char* name : {"A", "B"}) AddSphere(Place(world, name, {0, 0, 0}), 0.5f);
    RunSteps(world, 2);
    EXPECT_EQ(log, Log{"bye on A"});
    EXPECT_EQ(world.GetRoot().FindChild("T"), nullptr);
}

// Reports are grouped by trigger, then ordered by visitor, both as created. The names c, a, b are
// out of alphabetical order, and the visitors are moved in reverse, so neither could yield the
// expected order by chance.
TEST(Trigger, ReportsComeInCreationOrderOfTheColliders) {
    Log log;
    World world;
    Node& first = Place(world, "T1", {0, 0, 0});
    AddBox(first, {4, 4, 4}, true);
    first.AddComponent<Recorder>(log);
    std::vector<Node*> visitors;
    for (const char* name : {"c", "a", "b"}) {
        visitors.push_back(&Place(world, name, {0, 10, 0}));
        AddSphere(*visitors.back(), 0.5f);
    }
    Node& second = Place(world, "T2", {0, 0, 0});
    AddBox(second, {4, 4, 4}, true);
    second.AddComponent<Recorder>(log);
    RunSteps(world, 1);
    // The two triggers share one place and hear each other in the first step; those lines are not
    // part of this check.
    log.clear();
    // Moved in reverse order, entered in the same step.
    for (auto it = visitors.rbegin(); it != visitors.rend(); ++it) (*it)->SetPosition({0, 0, 0});
    RunSteps(world, 1);
    EXPECT_EQ(log, (Log{"T1<c", "T1<a", "T1<b", "T2<c", "T2<a", "T2<b"}));
}

// What is left out is decided by the node, not by the hierarchy: a solid collider on the trigger's
// own node is ignored, one on its child is reported.
TEST(Trigger, SolidBodiesOnAnotherNodeAreHeardButNotTheTriggersOwnNode) {
    Log log;
    World world;
    Node& trigger = Place(world, "T", {0, 0, 0});
    AddBox(trigger, {1, 1, 1}, true);
    AddBox(trigger, {1, 1, 1});  // the trigger's own solid part
    trigger.AddComponent<Recorder>(log);
    Node& child = world.CreateNode("Child", &trigger);
    AddSphere(child, 0.2f);
    RunSteps(world, 2);
    EXPECT_EQ(log, Log{"T<Child"});
}

}  // namespace
