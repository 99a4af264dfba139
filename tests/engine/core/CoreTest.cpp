/*
 * Checks the smallest parts of the engine core: references that empty when their object dies,
 * frame time with its scale, the counting of fixed steps, and seeded random numbers. The time and
 * clock tests are tables of short runs, where what one call leaves over decides what the next
 * returns. The cases thus depend on the order of their calls, and each run starts from a fresh
 * object.
 */
#include "engine/core/FixedClock.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace engine;

namespace {
struct Probe : Component {};
}  // namespace

TEST(Ref, ReadsAsNoneOnceTheObjectIsDestroyed) {
    World world;
    Node& node = world.CreateNode("n");
    Probe& probe = node.AddComponent<Probe>();
    Ref<Node> n(node);
    Ref<Component> asBase(probe);
    Ref<Probe> p(probe);
    Ref<Node> empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(n.Get(), &node);
    EXPECT_EQ(asBase.Get(), p.Get());

    // The component goes with its node, so the typed reference and the one to its base must both
    // empty.
    world.DestroyImmediate(node);
    EXPECT_FALSE(n);
    EXPECT_FALSE(p);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(n == nullptr);
    EXPECT_EQ(p.operator->(), nullptr);
}

TEST(Time, ScalesTheFrameDelta) {
    struct Case {
        float scale, real, scaled, unscaled;
    };
    // A negative delta counts as zero and a long one is not cut. At scale 0.5, 0.02 s becomes 0.01
    // s, and two frames bring the time to 0.02 s.
    const Case cases[] = {
        {1, 0.02f, 0.02f, 0.02f}, {0.5f, 0.02f, 0.01f, 0.02f}, {0, 0.02f, 0, 0.02f}, {1, 5.0f, 5.0f, 5.0f},
        {1, -1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        Time t;
        t.SetTimeScale(c.scale);
        t.BeginFrame(c.real);
        t.BeginFrame(c.real);
        EXPECT_FLOAT_EQ(t.GetDeltaTime(), c.scaled) << c.real << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(t.GetUnscaledDeltaTime(), c.unscaled);
        EXPECT_NEAR(t.GetTime(), 2.0 * c.scaled, 1e-6);
        EXPECT_EQ(t.GetFrameCount(), 2);
    }
}

TEST(Time, FixedStepsFollowTheScaledDelta) {
    Time t;
    t.SetTimeScale(0.5f);
    // Two frames of 0.04 s at half speed make one fixed step each.
    EXPECT_EQ(t.BeginFrame(0.04f), 1);
    EXPECT_EQ(t.BeginFrame(0.04f), 1);
    t.SetTimeScale(0);
    EXPECT_EQ(t.BeginFrame(1.0f), 0);
}

TEST(FixedClock, CountsWholeStepsUpToTheCapAndDropsTheRest) {
    struct Case {
        const char* name;
        int cap;
        std::vector<double> elapsed;  // in steps
        std::vector<int> steps;
    };
    // A span of 6.5 steps runs 4 and loses the other 2.5, so the next half gives 0. A span of 4.5
    // keeps its half, and the next half completes a step.
    const Case cases[] = {
        {"one step a call", 4, {1, 1, 1}, {1, 1, 1}},
        {"halves add up", 4, {0.5, 0.5, 0.5, 0.5}, {0, 1, 0, 1}},
        {"a remainder waits", 4, {1.5, 1.5}, {1, 2}},
        {"the cap", 4, {4, 10}, {4, 4}},
        {"the rest of a long span is dropped", 4, {6.5, 0.5, 0.5}, {4, 0, 1}},
        {"a remainder below a step is kept at the cap", 4, {4.5, 0.5}, {4, 1}},
        {"another cap", 2, {10, 1}, {2, 1}},
        {"going back adds nothing", 4, {0.5, -3, 0.5}, {0, 0, 1}},
        {"nor does what is not a number", 4, {0.5, NAN, 0.5}, {0, 0, 1}},
    };
    const double step = 1.0 / 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedClock clock(step, c.cap, 1e-9);
        std::vector<int> got;
        for (double e : c.elapsed) got.push_back(clock.Advance(e * step));
        EXPECT_EQ(got, c.steps);
    }
}

TEST(FixedClock, RoundingOfTimestampsMovesNoStep) {
    const double step = 1.0 / 60;
    FixedClock clock(step, 4, 1e-9);
    // The differences of i / 60 are a hair off 1/60 s, now above and now below: a 60 Hz
    // display still runs one step a frame, never none and then two.
    int uneven = 0;
    // Adds one for each frame that does not run exactly one step.
    for (int i = 1; i <= 6000; ++i) uneven += clock.Advance(i * step - (i - 1) * step) != 1;
    EXPECT_EQ(uneven, 0);
}

TEST(Random, SameSeedSameRunAndRangesHold) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        float va = a.Value();
        EXPECT_EQ(va, b.Value());
        differs = differs || va != c.Value();
        EXPECT_GE(va, 0.0f);
        EXPECT_LT(va, 1.0f);
        int r = a.Range(3, 6);
        // Drawn only to keep b level with a; otherwise the next values compared would be from
        // different places in the run.
        b.Range(3, 6);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 6);
    }
    EXPECT_TRUE(differs);
}
