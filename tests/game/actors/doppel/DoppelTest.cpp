/*
 * Checks a pool of followers against the formation whose slots they stand on: how they join, keep
 * up, get knocked down by volumes and disappear. The player's ratio enters through UpdateMove, the
 * formation moves its slots as the world steps, and the followers copy those slots a frame later.
 * DoppelTest drives the pool directly, while DoppelFlowTest reaches it through the director, the
 * level service and the presenter. Most tests let the formation settle before they add followers,
 * so that the starting x is known.
 */
#include "tests/game/actors/CrowdTestWorld.h"

#include "game/actors/ActorService.h"
#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/doppel/DoppelPresenter.h"
#include "game/actors/doppel/DoppelTransformStrategy.h"
#include "game/directors/GameStateDirector.h"
#include "game/levels/LevelService.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/physics/Physics.h"

using namespace crowd_test;

namespace {

// A pool with three slots behind a player start at x = 1. The course runs from -2 to 2, so a ratio
// r settles the slots at 1 + (-2 + 4r), which is x = 1 for 0.5. The start is turned a little so
// that a follower that ignored its rotation would show.
class DoppelTest : public CrowdContentFixture {
protected:
    void SetUp() override {
        CrowdContentFixture::SetUp();
        start = &world.CreateNode("PlayerStart");
        start->SetPosition({1, 0, 0});
        start->SetRotation(glm::angleAxis(0.25f, glm::vec3(0, 1, 0)));
        auto& node = world.CreateNode("DoppelPool");
        world.BeginBatch();
        pool = &node.AddComponent<DoppelPool>();
        pool->doppelPrefab = Load("doppel.json");
        world.EndBatch();
        Run(1);
        pool->LevelCreatedInitialize(InitializeDoppelInfo(horizontal, start, 3));
    }

    // Indexes count the followers still standing, in column order, so an index shifts when one
    // ahead is knocked down. The checked access throws if there is no such follower.
    DoppelPrefab& Follower(size_t i) { return *pool->GetInstances().at(i); }
    static engine::Animator& AnimatorOf(DoppelPrefab& d) { return *d.GetModel()->BodyAnimator(); }
    void AddFollowers(int n) {
        for (int i = 0; i < n; ++i) pool->AddDoppel();
    }
    // A small volume standing where slot `slot` of the formation is now.
    template <class Tag>
    Tag& VolumeAtSlot(int slot) {
        auto& node = world.CreateNode("Volume");
        // Raised by 0.9 to the middle of a follower's box, which is 1.8 high.
        node.SetPosition(pool->GetStrategy()->GetPosition(slot) + glm::vec3(0, 0.9f, 0));
        auto& box = node.AddComponent<engine::BoxCollider>();
        // Small enough to touch one follower only: the volume reaches 0.15 from its slot, while
        // the neighbour's box, one unit away, begins about 0.7 from it.
        box.size = {0.3f, 1, 0.3f};
        box.isTrigger = true;
        return node.AddComponent<Tag>();
    }
    // Counts falling followers as well, since they stay under the pool until they are destroyed,
    // whereas GetInstances holds just the standing ones.
    size_t PoolChildren() const { return pool->GetNode().GetChildCount(); }

    engine::Node* start = nullptr;
    DoppelPool* pool = nullptr;
};

TEST_F(DoppelTest, TheKthFollowerTakesSlotKWithThePlayersPoseForItsFirstFrame) {
    pool->UpdateMove(0.8f);
    RunSeconds(2);  // the formation settles at x = 1 + LerpX(0.8) = 2.2, beyond the right edge
    AddFollowers(1);
    // No frame runs between this and the next add, so the second follower still finds its slot at
    // x = 2.2 but takes the new ratio 0.3 as its pose.
    pool->UpdateMove(0.3f);
    AddFollowers(1);
    ASSERT_EQ(pool->GetInstances().size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        auto& node = Follower(k).GetNode();
        EXPECT_EQ(node.GetParent(), &pool->GetNode());
        glm::vec3 slot = pool->GetStrategy()->GetPosition(static_cast<int>(k));
        EXPECT_NEAR(glm::distance(node.GetPosition(), slot), 0, 1e-5f) << k;
        // A quaternion and its negative are the same turn, hence the absolute value.
        EXPECT_NEAR(std::abs(glm::dot(node.GetRotation(), start->GetRotation())), 1, 1e-5f) << k;
    }
    EXPECT_EQ(AnimatorOf(Follower(0)).GetCurrentStateName(0), "MusclePose");
    EXPECT_FLOAT_EQ(AnimatorOf(Follower(0)).GetCurrentNormalizedTime(0), 0.8f);
    EXPECT_FLOAT_EQ(AnimatorOf(Follower(1)).GetCurrentNormalizedTime(0), 0.3f);

    RunSeconds(2);  // x = 1 + LerpX(0.3) = 0.2: the slot's own ratio, not the player's
    for (size_t k = 0; k < 2; ++k) {
        // The slot at x = 0.2 lies (0.2 + 2) / 4 = 0.55 of the way across the course, which
        // replaces the player's ratio once the follower has been updated.
        EXPECT_NEAR(AnimatorOf(Follower(k)).GetCurrentNormalizedTime(0), 0.55f, 1e-3f) << k;
        EXPECT_NEAR(Follower(k).GetNode().GetPosition().x, 0.2f, 1e-3f) << k;
        EXPECT_FLOAT_EQ(Follower(k).GetNode().GetPosition().z, -(k + 1.0f)) << k;
    }
}

// The slots are world places: a pool node moved, turned and scaled still puts each follower on its own.
TEST_F(DoppelTest, FollowersStandOnTheirSlotsWhereverThePoolNodeIs) {
    auto& poolNode = pool->GetNode();
    poolNode.SetPosition({3, 1, -2});
    poolNode.SetRotation(glm::angleAxis(0.7f, glm::vec3(0, 1, 0)));
    // With the node moved, turned and scaled, a slot written as a local position would land
    // somewhere else, so the distances below would show it.
    poolNode.SetLocalScale(glm::vec3(2));
    AddFollowers(3);
    pool->UpdateMove(0.9f);
    for (int frame = 0; frame < 30; ++frame) {
        // The followers take the places the slots had when the frame began; the slots step on after.
        std::vector<glm::vec3> slots;
        for (int k = 0; k < 3; ++k) slots.push_back(pool->GetStrategy()->GetPosition(k));
        Run(1);
        for (size_t k = 0; k < 3; ++k)
            EXPECT_NEAR(glm::distance(Follower(k).GetNode().GetPosition(), slots[k]), 0, 1e-4f)
                << "follower " << k << ", frame " << frame;
        // Guards the check above: if the slots stood still, places from before and after the step
        // would be equal and the order would go untested.
        EXPECT_NE(pool->GetStrategy()->GetPosition(0), slots[0]) << "the column is still moving";
    }
}

// Followers whose slots hold are not moved again, so nothing below them is worked out again.
TEST_F(DoppelTest, ASettledColumnKeepsItsFollowersTransformVersions) {
    AddFollowers(2);
    pool->UpdateMove(0.7f);
    // The versions are compared exactly, so the column needs time to come to a complete stop
    // first.
    RunSeconds(3);
    std::vector<uint64_t> versions;
    for (size_t k = 0; k < 2; ++k) versions.push_back(Follower(k).GetNode().GetTransformVersion());
    Run(3);
    for (size_t k = 0; k < 2; ++k) EXPECT_EQ(Follower(k).GetNode().GetTransformVersion(), versions[k]) << k;
    pool->UpdateMove(0.2f);
    // Three frames are just enough for the second follower: slot 0 moves in the first, slot 1
    // follows in the second, and the follower copies slot 1 in the third. The changed versions
    // also show that the equality above was not trivial.
    Run(3);
    for (size_t k = 0; k < 2; ++k) EXPECT_NE(Follower(k).GetNode().GetTransformVersion(), versions[k]) << k;
}

TEST_F(DoppelTest, APanelKnocksTheMiddleFollowerDownTheOneBehindMovesUpAndItIsGoneTwoSecondsLater) {
    pool->UpdateMove(0.5f);
    RunSeconds(1);  // the column stands at x = 1
    AddFollowers(3);
    auto* first = &Follower(0);
    auto* middle = &Follower(1);
    auto* last = &Follower(2);
    auto& panel = VolumeAtSlot<TestJudge>(1);
    panel.holeX = -1.5f;  // far from the column
    // The Ref turns false when the node is destroyed, so it can be asked after the fall, when the
    // plain pointer may no longer be used.
    engine::Ref<engine::Node> middleNode(&middle->GetNode());

    Run(1);
    ASSERT_EQ(pool->GetInstances().size(), 2u) << "removed in the frame of the contact";
    // It has to go before the next frame, in which the last follower jumps to slot 1 and would run
    // into the same panel.
    world.DestroyImmediate(panel.GetNode());  // the panel scrolls on
    EXPECT_EQ(pool->GetInstances()[0].Get(), first);
    EXPECT_EQ(pool->GetInstances()[1].Get(), last);
    EXPECT_TRUE(middle->IsDefeated());
    EXPECT_FALSE(AnimatorOf(*middle).IsEnabled()) << "a ragdoll";
    EXPECT_FALSE(middle->GetNode().GetComponent<engine::Collider>()->IsEnabled());
    EXPECT_FALSE(first->IsDefeated());
    EXPECT_FALSE(last->IsDefeated());

    Run(1);
    EXPECT_NEAR(glm::distance(last->GetNode().GetPosition(), pool->GetStrategy()->GetPosition(1)), 0, 1e-5f)
        << "the last follower jumps to slot 1";
    // One frame has passed since the contact frame, so 95 more make 96, or 1.92 s, still short of
    // two seconds. The five frames after that bring it to 101, or 2.02 s.
    RunSeconds(1.9);
    EXPECT_TRUE(middleNode) << "falls for two seconds";
    EXPECT_EQ(middleNode->GetParent(), &pool->GetNode());
    RunSeconds(0.1);
    EXPECT_FALSE(middleNode) << "then it is gone";
    EXPECT_EQ(PoolChildren(), 2u);
}

// One volume placed at slot 0, where the follower stands at x = 1, and whether it knocks that
// follower down. For a panel case the value of right is not read.
struct VolumeCase {
    const char* name;
    bool placement;     // a fail trigger, else a body panel
    float left, right;  // the placement's span, or the panel hole's x (left)
    bool defeated;
};

class DoppelVolumeTest : public DoppelTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(DoppelVolumeTest, OnlyTheWrongPlaceKnocksAFollowerDown) {
    const auto& c = GetParam();
    pool->UpdateMove(0.5f);
    RunSeconds(1);  // the column stands at x = 1
    AddFollowers(1);
    // A placement spares the follower inside its span: 1 lies within 0.5 to 1.5 but not within -1
    // to 0.5. A panel spares it within 0.4 of the hole: 1.1 is close enough, -1 is not. Both are
    // set up before the world steps, so the first contact already sees the final values.
    if (c.placement) {
        auto& placement = VolumeAtSlot<Placement>(0);
        auto& l = world.CreateNode("Left");
        auto& r = world.CreateNode("Right");
        l.SetPosition({c.left, 0, 0});
        r.SetPosition({c.right, 0, 0});
        placement.leftLimit = &l;
        placement.rightLimit = &r;
    } else {
        VolumeAtSlot<TestJudge>(0).holeX = c.left;
    }
    Run(2);
    EXPECT_EQ(pool->GetInstances().size(), c.defeated ? 0u : 1u);
    // One child in every case: a follower knocked down is still falling under the pool after two
    // frames.
    EXPECT_EQ(PoolChildren(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Volumes, DoppelVolumeTest,
                         ::testing::Values(VolumeCase{"FailTriggerElsewhere", true, -1, 0.5f, true},
                                           VolumeCase{"FailTriggerAround", true, 0.5f, 1.5f, false},
                                           VolumeCase{"PanelHoleElsewhere", false, -1, 0, true},
                                           VolumeCase{"PanelHoleHere", false, 1.1f, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The pool as the game drives it: the cycle through the actor service and the presenter.
class DoppelFlowTest : public DoppelTest {
protected:
    void SetUp() override {
        DoppelTest::SetUp();
        presenter = std::make_unique<DoppelPresenter>(service, *pool);
        presenter->Start();
        pool->UpdateMove(0.5f);
        RunSeconds(1);
        AddFollowers(3);
        // Taken while all three stand, so the Refs go on tracking followers that later leave the
        // pool's list.
        for (size_t i = 0; i < 3; ++i) nodes.emplace_back(&Follower(i).GetNode());
    }
    int Alive() const {
        int n = 0;
        for (auto& node : nodes) n += node ? 1 : 0;
        return n;
    }

    // The order of these members matters: the level service takes the director and the actor
    // service takes both. The presenter is declared after them and is therefore destroyed before
    // the objects it was given.
    GameStateDirector director{world.GetTasks()};
    LevelService levels{director};
    ActorService service{levels, director};
    std::unique_ptr<DoppelPresenter> presenter;
    std::vector<engine::Ref<engine::Node>> nodes;
};

TEST_F(DoppelFlowTest, FailRagdollsEveryFollowerInOneFrameAndTheyAreGoneTwoSecondsLater) {
    // Copied first, because failing the stage empties the pool's list at once, before a frame
    // runs.
    std::vector<DoppelPrefab*> followers;
    for (auto& ref : pool->GetInstances()) followers.push_back(ref.Get());
    director.FailStage(std::make_shared<FailMessage>());
    EXPECT_TRUE(pool->GetInstances().empty());
    for (auto* d : followers) {
        EXPECT_TRUE(d->IsDefeated());
        EXPECT_FALSE(AnimatorOf(*d).IsEnabled());
    }
    Run(1);
    // Thrown up, back and towards x = 0: the impulse (-20 x, 25, -10) on a 2 kg body at x = 1.
    for (auto* d : followers) {
        // Velocity is impulse over mass: (-20, 25, -10) / 2 = (-10, 12.5, -5). The tolerance of
        // 0.5 leaves room for what a single physics step changes.
        glm::vec3 v = d->GetModel()->GetNode().FindDescendant("Hips")->GetComponent<engine::Rigidbody>()->GetVelocity();
        EXPECT_NEAR(v.x, -10, 0.5f);
        EXPECT_NEAR(v.y, 12.5f, 0.5f);
        EXPECT_NEAR(v.z, -5, 0.5f);
    }
    RunSeconds(1.9);
    EXPECT_EQ(Alive(), 3);
    RunSeconds(0.2);
    EXPECT_EQ(Alive(), 0);
}

TEST_F(DoppelFlowTest, FailWithoutFollowersIsHarmless) {
    // Ready clears the three followers from SetUp, so the fail below meets an empty pool.
    director.Ready();
    Run(1);
    director.FailStage(std::make_shared<FailMessage>());
    Run(1);
    EXPECT_TRUE(pool->GetInstances().empty());
}

TEST_F(DoppelFlowTest, ReadyRemovesEveryFollowerAlsoTheFallingOnesAndFreezesTheFormation) {
    // The last slot is chosen so that nobody moves up into the panel after the knock.
    auto& panel = VolumeAtSlot<TestJudge>(2);
    panel.holeX = -1.5f;
    Run(1);
    world.DestroyImmediate(panel.GetNode());
    ASSERT_EQ(pool->GetInstances().size(), 2u);
    glm::vec3 slot0 = pool->GetStrategy()->GetPosition(0);

    director.Ready();
    EXPECT_TRUE(pool->GetInstances().empty());
    Run(1);
    EXPECT_EQ(Alive(), 0) << "the falling one too, before its two seconds";
    EXPECT_EQ(PoolChildren(), 0u);
    // A live formation would be carried far from x = 1 by this ratio within three seconds. The
    // comparison below is exact because a frozen slot must not be written at all.
    pool->UpdateMove(0.9f);
    RunSeconds(3);
    EXPECT_EQ(pool->GetStrategy()->GetPosition(0), slot0);
}

TEST_F(DoppelFlowTest, FinishLeavesTheColumnStanding) {
    director.FinishStage(std::make_shared<FinishMessage>());
    RunSeconds(1.5);  // Result
    EXPECT_EQ(pool->GetInstances().size(), 3u);
    EXPECT_EQ(Alive(), 3);
}

TEST_F(DoppelFlowTest, ANewLevelGivesAFreshFormationAndTheCentreRatio) {
    director.Ready();
    Run(1);
    // Moves the ratio off the centre on purpose. If the new level kept 0.1, the slots would settle
    // at -1 - 1.6 = -2.6 instead of -1.
    pool->UpdateMove(0.1f);
    auto& newStart = world.CreateNode("NextStart");
    newStart.SetPosition({-1, 0, 0});
    levels.CompleteCreateLevel(LevelCreatedInfo(1, &newStart, {}, {}, horizontal));
    ASSERT_EQ(pool->GetStrategy()->GetSlotCount(), 0);
    // The formation gets one slot for each mate marker in the level. Just their number matters
    // here, so two empty Refs will do.
    levels.CompleteCreateLevel(LevelCreatedInfo(2, &newStart, std::vector<engine::Ref<MateMarker>>(2), {}, horizontal));
    ASSERT_EQ(pool->GetStrategy()->GetSlotCount(), 2);
    RunSeconds(2);
    // The ratio is back at 0.5: the slots settle at the new start's x + LerpX(0.5).
    EXPECT_NEAR(pool->GetStrategy()->GetPosition(1).x, -1, 1e-3f);
}

// The foot flutters outside 0.1 < ratio < 0.4, switching with the player's ratio for every follower.
TEST_F(DoppelFlowTest, EveryFollowersFootLayerTweensWithThePlayersRatio) {
    auto weights = [&] {
        std::vector<float> w;
        for (auto& ref : pool->GetInstances()) w.push_back(AnimatorOf(*ref).GetLayerWeight(1));
        return w;
    };
    using W = std::vector<float>;
    EXPECT_EQ(weights(), (W{0, 0, 0})) << "active at 0.5: the tween starts from 0";
    RunSeconds(0.52);
    EXPECT_EQ(weights(), (W{1, 1, 1}));

    pool->UpdateMove(0.3f);
    EXPECT_EQ(weights(), (W{1, 1, 1})) << "a new tween starts from its far end";
    RunSeconds(0.26);
    for (float w : weights()) EXPECT_TRUE(w > 0 && w < 1) << w;
    // If this restarted the tween, the weight would jump back to 1 and could not be down to 0
    // after a further 0.26 s. The two waits add up to the same 0.52 s as a full run.
    pool->UpdateMove(0.2f);  // still in the band: no new tween
    RunSeconds(0.26);
    EXPECT_EQ(weights(), (W{0, 0, 0}));

    pool->UpdateMove(0.4f);  // the bound itself counts as outside
    EXPECT_EQ(weights(), (W{0, 0, 0}));
    RunSeconds(0.2);
    // The rise towards 1 is 0.2 s old here and so unfinished. Crossing into the band drops it and
    // starts the fall from 1, not from the weight reached.
    pool->UpdateMove(0.35f);  // a reversal half-way jumps to the new start
    EXPECT_EQ(weights(), (W{1, 1, 1}));
    RunSeconds(0.52);
    EXPECT_EQ(weights(), (W{0, 0, 0}));
    // The lower bound counts as outside too, so the foot flutters again.
    pool->UpdateMove(0.1f);
    RunSeconds(0.52);
    EXPECT_EQ(weights(), (W{1, 1, 1}));
}

}  // namespace
