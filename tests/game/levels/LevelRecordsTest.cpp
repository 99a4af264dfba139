/*
 * Pins down the records and components that describe a built level. The records are checked for
 * the geometry of the level's horizontal frame and for an equality that separates one build from
 * the next. Placement is checked both for judging a position and for fitting its lane to the gap
 * between its limits, and the last test covers how tags on trigger volumes are looked up. The
 * worlds here only own the nodes; no frame is stepped.
 */
#include "game/levels/LevelCreatedInfo.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

TEST(LevelHorizontalInfo, FrameFromEdges) {
    // The edges differ in y and z as well, yet the length is 4: only x counts. The threshold is a
    // tenth of the length, 0.4.
    LevelHorizontalInfo h({-2, 5, 7}, {2, -1, 3});
    EXPECT_FLOAT_EQ(h.Length(), 4);
    EXPECT_FLOAT_EQ(h.ThresholdX(), 0.4f);
    EXPECT_FLOAT_EQ(h.ThresholdRatio(), 0.1f);
    struct {
        glm::vec3 p;
        float ratio;
    } ratios[] = {{{-2, 0, 0}, 0}, {{2, 0, 0}, 1}, {{0, 9, -9}, 0.5f},
                  {{-3, 0, 0}, 0}, {{3, 0, 0}, 1}, {{-1, 0, 0}, 0.25f}};
    // The ratio is the share of the way from left to right, clamped at both ends: x -1 gives (-1 +
    // 2) / 4 = 0.25, and x -3 gives 0.
    for (auto& c : ratios) EXPECT_FLOAT_EQ(h.HorizontalRatio(c.p), c.ratio) << c.p.x;
    // A point exactly on an edge is still inside; only one beyond it is over.
    EXPECT_FALSE(h.IsOverLeft(-2));
    EXPECT_FALSE(h.IsOverRight(2));
    EXPECT_TRUE(h.IsOverLeft(-2.001f));
    EXPECT_TRUE(h.IsOverRight(2.001f));
    // The way back from ratio to x, with the ratio clamped to 0 to 1 first: 0.25 gives -2 + 0.25 *
    // 4 = -1.
    EXPECT_FLOAT_EQ(h.LerpX(-0.5f), -2);
    EXPECT_FLOAT_EQ(h.LerpX(1.5f), 2);
    EXPECT_FLOAT_EQ(h.LerpX(0.25f), -1);
}

// The level service holds the last level in a reactive value, which drops a
// record equal to the one it has: a retry rebuilds the same index in the same
// frame, so only the fresh nodes may tell the two builds apart.
TEST(LevelCreatedInfo, EveryFieldTellsTwoLevelsApart) {
    engine::World world;
    auto& start = world.CreateNode("start");
    auto& mate = world.CreateNode("mate").AddComponent<MateMarker>();
    auto& shadow = world.CreateNode("shadow").AddComponent<ShadowMarker>();
    auto& otherStart = world.CreateNode("otherStart");
    auto& otherMate = world.CreateNode("otherMate").AddComponent<MateMarker>();
    auto& otherShadow = world.CreateNode("otherShadow").AddComponent<ShadowMarker>();
    const LevelHorizontalInfo frame({-2, 0, 0}, {2, 0, 0});
    const LevelCreatedInfo level(3, &start, {&mate}, {&shadow}, frame);
    // A second record made from the same parts is equal, so an inequality below comes from the
    // part that was changed.
    EXPECT_EQ(level, LevelCreatedInfo(3, &start, {&mate}, {&shadow}, frame));

    // Each case changes one field, so a field left out of the comparison fails under its own name.
    // The other nodes are of the same kind and carry the same components, so they must be told
    // apart by identity.
    const struct {
        const char* differs;
        LevelCreatedInfo other;
    } cases[] = {
        {"index", LevelCreatedInfo(4, &start, {&mate}, {&shadow}, frame)},
        {"start", LevelCreatedInfo(3, &otherStart, {&mate}, {&shadow}, frame)},
        {"mate", LevelCreatedInfo(3, &start, {&otherMate}, {&shadow}, frame)},
        {"mate count", LevelCreatedInfo(3, &start, {&mate, &mate}, {&shadow}, frame)},
        {"shadow", LevelCreatedInfo(3, &start, {&mate}, {&otherShadow}, frame)},
        {"no shadow", LevelCreatedInfo(3, &start, {&mate}, {}, frame)},
        {"frame", LevelCreatedInfo(3, &start, {&mate}, {&shadow}, LevelHorizontalInfo({-2, 0, 0}, {3, 0, 0}))},
    };
    for (const auto& c : cases) EXPECT_FALSE(level == c.other) << c.differs;
}

TEST(Placement, InclusiveIntervalOnXOnly) {
    engine::World world;
    auto& prop = world.CreateNode("prop");
    auto& left = world.CreateNode("left", &prop);
    auto& right = world.CreateNode("right", &prop);
    left.SetPosition({-1, 0, 0});
    right.SetPosition({1, 0, 0});
    auto& p = prop.AddComponent<Placement>();
    p.leftLimit = &left;
    p.rightLimit = &right;
    struct {
        float x;
        bool ok;
    } cases[] = {{-1, true}, {1, true}, {0, true}, {1.001f, false}, {-1.001f, false}};
    // The y and z values lie far from the limits and must not matter.
    for (auto& c : cases) EXPECT_EQ(p.IsInCorrectPosition({c.x, 7, -30}), c.ok) << c.x;
    prop.SetPosition({5, 0, 0});  // limits move with the prop
    // As children of the prop the limits now stand at 4 and 6.
    EXPECT_TRUE(p.IsInCorrectPosition({5.5f, 0, 0}));
    left.SetPosition({2, 0, 0});  // swapped: nothing is correct
    right.SetPosition({-2, 0, 0});
    // No x is both at least 2 and at most -2.
    EXPECT_FALSE(p.IsInCorrectPosition({0, 0, 0}));
}

TEST(Placement, LaysItsLaneOverTheGapWhenItWakes) {
    engine::World world;
    auto& prop = world.CreateNode("prop");
    // The offset and the scale of 2 keep local and world values apart: in the world the limits lie
    // at 0.5 - 2 = -1.5 and 0.5 + 0.5 = 1.
    prop.SetPosition({0.5f, 0, 60});
    prop.SetLocalScale({2, 1, 1});
    auto& left = world.CreateNode("left", &prop);
    auto& right = world.CreateNode("right", &prop);
    auto& lane = world.CreateNode("lane", &prop);
    left.SetLocalPosition({-1, 0, 0});
    right.SetLocalPosition({0.25f, 0, 0});
    lane.SetLocalPosition({7, 0.01f, 0.2f});
    lane.SetLocalScale({1, 0.02f, 1.6f});
    // Without the batch the component would wake as it is added, before its limits and lane are
    // set.
    world.BeginBatch();
    auto& p = prop.AddComponent<Placement>();
    p.leftLimit = &left;
    p.rightLimit = &right;
    p.gapLane = &lane;
    world.EndBatch();
    // Midpoint and distance of the limits in the prop's own space: (-1 + 0.25) / 2 = -0.375 and
    // 0.25 + 1 = 1.25.
    EXPECT_NEAR(lane.GetLocalPosition().x, -0.375f, 1e-5f);
    EXPECT_NEAR(lane.GetLocalScale().x, 1.25f, 1e-5f);
    EXPECT_EQ(lane.GetLocalPosition().z, 0.2f) << "only across";
    EXPECT_EQ(lane.GetLocalScale().z, 1.6f);
    // In the world it covers exactly the judged interval.
    EXPECT_NEAR(lane.TransformPoint({-0.5f, 0, 0}).x, left.GetPosition().x, 1e-5f);
    EXPECT_NEAR(lane.TransformPoint({0.5f, 0, 0}).x, right.GetPosition().x, 1e-5f);
}

TEST(Triggers, TagsAreLookedUpOnTheVolumeItselfOnly) {
    engine::World world;
    auto& parent = world.CreateNode("parent");
    auto& child = world.CreateNode("volume", &parent);
    parent.AddComponent<FadeOutTrigger>();
    // The parent's tag does not pass down to the volume.
    EXPECT_EQ(FindTag<IFadeOutTrigger>(child), nullptr);
    child.AddComponent<FadeOutTrigger>();
    // One volume may carry several tags, each found through its own interface.
    child.AddComponent<PassedByTrigger>();
    EXPECT_NE(FindTag<IFadeOutTrigger>(child), nullptr);
    EXPECT_NE(FindTag<IPassedByTrigger>(child), nullptr);
}

}  // namespace
