/*
 * Checks three small engine services: references that turn empty when their object is destroyed,
 * the clock that scales and caps each frame's delta, and the seeded random generator.
 */
#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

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

    // Destroying the node takes its component along, so references to either must turn empty,
    // including the one held through the base type.
    world.DestroyImmediate(node);
    EXPECT_FALSE(n);
    EXPECT_FALSE(p);
    EXPECT_FALSE(asBase);
    EXPECT_TRUE(n == nullptr);
    EXPECT_EQ(p.operator->(), nullptr);
}

TEST(Time, ScalesAndCapsTheFrameDelta) {
    struct Case {
        float scale, cap, real, scaled, unscaled;
    };
    // The cap comes before the scale: with scale 0.5 and cap 0.25, a real second becomes 0.25
    // unscaled and 0.125 scaled. A negative delta counts as zero.
    const Case cases[] = {
        {1, 0.1f, 0.02f, 0.02f, 0.02f},
        {0.5f, 0.1f, 0.02f, 0.01f, 0.02f},
        {0, 0.1f, 0.02f, 0, 0.02f},
        {1, 0.1f, 5.0f, 0.1f, 0.1f},
        {0.5f, 0.25f, 1.0f, 0.125f, 0.25f},
        {1, 0.1f, -1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        Time t;
        t.SetTimeScale(c.scale);
        t.SetMaxDeltaTime(c.cap);
        t.BeginFrame(c.real);
        t.BeginFrame(c.real);
        EXPECT_FLOAT_EQ(t.GetDeltaTime(), c.scaled) << c.real << " at scale " << c.scale;
        EXPECT_FLOAT_EQ(t.GetUnscaledDeltaTime(), c.unscaled);
        EXPECT_NEAR(t.GetTime(), 2.0 * c.scaled, 1e-6);
        EXPECT_EQ(t.GetFrameCount(), 2);
    }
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
        // The result is dropped, but the draw keeps b in step with a for the next comparison.
        b.Range(3, 6);
        EXPECT_GE(r, 3);
        EXPECT_LT(r, 6);
    }
    EXPECT_TRUE(differs);
}
