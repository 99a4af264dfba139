/*
 * Tests how a player is steered, with a real PlayerMove in a small world. The fixture pushes
 * screen drags into a subject; PlayerMove turns successive drag samples into a target position,
 * and world.Step eases the node towards it and publishes a PlayerMoveInfo, which the fixture
 * collects. A drag changes the target at once, while the position and the published samples change
 * with a step, so the tests read GetTarget() after drags and X() after steps.
 */
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPrefab.h"

#include "engine/rx/Subject.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace poseway;

namespace {

struct PlayerMoveTest : ::testing::Test {
    engine::World world;
    engine::rx::Subject<ScreenDragInfo> drags;
    PlayerMove* move = nullptr;
    std::vector<PlayerMoveInfo> moves;
    engine::rx::Subscription sub;

    void SetUp() override {
        auto& root = world.CreateNode("player");
        auto& prefab = root.AddComponent<PlayerPrefab>();
        auto& facade = root.AddComponent<PlayerFacade>();
        move = &root.AddComponent<PlayerMove>();
        prefab.playerFacade = &facade;
        facade.playerPrefab = &prefab;
        facade.playerMove = move;
        move->playerFacade = &facade;
        prefab.SetLevelHorizontal(LevelHorizontalInfo({-10, 0, 0}, {10, 0, 0}));
        sub = move->OnMove().Subscribe([this](const PlayerMoveInfo& m) { moves.push_back(m); });
        move->SetDragObservable(drags.AsObservable());
    }
    float X() const { return move->Transform().GetPosition().x; }
    void Drag(float x, float y, bool begin) { drags.OnNext(ScreenDragInfo({x, y}, begin)); }
};

TEST_F(PlayerMoveTest, RightDragMovesAnUnrotatedPlayerLeftHalfwayEachFrame) {
    Drag(0.5f, 0.5f, true);
    Drag(0.75f, 0.5f, false);
    // One unit of drag is worth four units of movement with the sign turned, so 0.25 to the right
    // gives -1. The two steps then halve the gap: 0 to -0.5 to -0.75.
    EXPECT_FLOAT_EQ(move->GetTarget().x, -1.0f);
    world.Step(1 / 60.0f);
    EXPECT_FLOAT_EQ(X(), -0.5f);
    world.Step(1 / 60.0f);
    EXPECT_FLOAT_EQ(X(), -0.75f);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_FLOAT_EQ(moves[1].HorizontalRatio(), (-0.75f + 10) / 20);
    EXPECT_FLOAT_EQ(moves[1].PlayerPosition().x, -0.75f);
}

TEST_F(PlayerMoveTest, HalfTurnReversesTheSteering) {
    move->Transform().SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
    Drag(0.5f, 0.5f, true);
    Drag(0.75f, 0.5f, false);
    EXPECT_NEAR(move->GetTarget().x, 1.0f, 1e-5);
}

TEST_F(PlayerMoveTest, NewDragBeginAndVerticalDragsMoveNothing) {
    Drag(0.1f, 0.5f, true);
    Drag(0.9f, 0.5f, true);  // a new drag: the jump between drags is not a move
    EXPECT_FLOAT_EQ(move->GetTarget().x, 0);
    // Standing at x = 1 while the target is at 0 exposes a target rebuilt from the position, which
    // would read 1 here.
    move->Transform().SetPosition({1, 0, 0});
    Drag(0.9f, 0.2f, false);
    EXPECT_FLOAT_EQ(move->GetTarget().x, 0) << "purely vertical for an unrotated player, and not re-anchored on x";
}

TEST_F(PlayerMoveTest, DragPairsAddUpOnTheTargetWhereverThePlayerStands) {
    Drag(0.5f, 0.5f, true);
    Drag(0.55f, 0.5f, false);
    Drag(0.6f, 0.5f, false);  // two pairs before any step: both count
    EXPECT_NEAR(move->GetTarget().x, -0.4f, 1e-5);
    // The step brings the player to -0.2. The next pair adds -0.6 to the target of -0.4; added to
    // the position it would give -0.8.
    world.Step(1 / 60.0f);
    Drag(0.75f, 0.5f, false);
    EXPECT_NEAR(move->GetTarget().x, -1.0f, 1e-5) << "the lagging position does not re-anchor the drag";
    move->playerFacade->Prefab().SetLevelHorizontal(LevelHorizontalInfo({-1.5f, 0, 0}, {1.5f, 0, 0}));
    Drag(1.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(move->GetTarget().x, -1.5f) << "clamped at the edge";
    // Dragging on to 1.0 asked for -2 and kept -1.5, so the 0.25 back gives -0.5; an unclamped sum
    // kept aside would give -1.
    Drag(0.75f, 0.5f, false);
    EXPECT_NEAR(move->GetTarget().x, -0.5f, 1e-5) << "and back from the edge at once";
}

TEST_F(PlayerMoveTest, EasingClosesHalfTheGapPerSixtiethWhateverTheFrameTime) {
    Drag(0.5f, 0.5f, true);
    Drag(0.75f, 0.5f, false);
    world.Step(1 / 30.0f);
    EXPECT_NEAR(X(), -0.75f, 1e-5) << "one frame of 1/30 s is two of 1/60 s";
    world.Step(1 / 120.0f);
    // The gap is multiplied by 0.5 to the power of 60 times the frame time: 1/30 s leaves a
    // quarter of it, and 1/120 s multiplies that by the square root of 0.5.
    EXPECT_NEAR(X(), -1.0f + 0.25f * std::sqrt(0.5f), 1e-5);
}

TEST_F(PlayerMoveTest, TargetIsClampedToTheEdgesAndRatioStaysInRange) {
    move->playerFacade->Prefab().SetLevelHorizontal(LevelHorizontalInfo({-1, 0, 0}, {1, 0, 0}));
    Drag(0.0f, 0.5f, true);
    Drag(0.5f, 0.5f, false);
    EXPECT_FLOAT_EQ(move->GetTarget().x, -1);
    Drag(0.0f, 0.5f, false);
    EXPECT_FLOAT_EQ(move->GetTarget().x, 1);
    for (int i = 0; i < 40; ++i) world.Step(1 / 60.0f);
    EXPECT_FLOAT_EQ(moves.back().HorizontalRatio(), 1);
}

TEST_F(PlayerMoveTest, WithoutDragsEasesTowardsTheOriginAndStillPublishes) {
    move->Transform().SetPosition({4, 1, 2});
    world.Step(1 / 60.0f);
    world.Step(1 / 60.0f);
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_FLOAT_EQ(X(), 1);
    EXPECT_FLOAT_EQ(move->Transform().GetPosition().y, 0.25f);
}

}  // namespace
