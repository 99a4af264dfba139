/*
 * Checks the motion of the formation's slots by themselves, with no followers or content files.
 * The smoothing step is first compared with reference numbers, alone and over several steps. The
 * strategy is then built on a bare world and driven by a reactive ratio: slot 0 chases the
 * player's place, and each later slot chases the one ahead as it stood a frame before. The world
 * has to step for the slots to move.
 */
#include "game/actors/doppel/DoppelTransformStrategy.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

// Expected values computed apart from this code, by a short script of the
// published critically damped step (smooth time 0.1 s), in double precision.
struct StepCase {
    // The first four values go into the step, the last two must come out of it.
    float current, target, velocity, dt;
    float result, velocityAfter;
};

class SmoothDampTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(SmoothDampTest, OneStepMatchesTheReference) {
    const auto& c = GetParam();
    glm::vec3 v(c.velocity, 0, 0);
    // The velocity is passed by reference and replaced by the step. y and z are already on target,
    // so they must come back unchanged.
    glm::vec3 r = DoppelTransformStrategy::SmoothDamp({c.current, 1, 2}, {c.target, 1, 2}, v, 0.1f, c.dt);
    EXPECT_NEAR(r.x, c.result, 1e-5f);
    EXPECT_NEAR(v.x, c.velocityAfter, 1e-4f);
    EXPECT_FLOAT_EQ(r.y, 1);
    EXPECT_FLOAT_EQ(r.z, 2);
}

// The second row can be worked by hand: 2 / 0.1 * 0.1 = 2 gives a damping factor of 1 / 6.8, so
// the result is 1 - 3 / 6.8 = 0.5588 and the velocity 40 / 6.8 = 5.882.
INSTANTIATE_TEST_SUITE_P(Table, SmoothDampTest,
                         ::testing::Values(StepCase{0, 1, 0, 1 / 60.0f, 0.0444591904f, 4.77770405f},
                                           StepCase{0, 1, 0, 0.1f, 0.558823529f, 5.88235294f},
                                           // moving away from the target at first
                                           StepCase{0, -2, 3, 0.05f, -0.47145488f, -14.732965f},
                                           // would overshoot: stops on the target, at rest
                                           StepCase{0.9f, 1, 50, 0.02f, 1, 0}, StepCase{3, 3, 0, 0.02f, 3, 0},
                                           // no time, no move
                                           StepCase{1, 0, 0, 0, 1, 0}));

TEST(SmoothDamp, VelocityCarriesFromStepToStep) {
    // Each row holds position and velocity after one more step. The speed climbs for three steps
    // and then falls off as the target comes nearer.
    const float expected[][2] = {{0.0615615616f, 5.36250536f},
                                 {0.191224457f, 7.18911594f},
                                 {0.337393124f, 7.22843865f},
                                 {0.475090591f, 6.4604235f},
                                 {0.594014973f, 5.4131337f}};
    glm::vec3 p(0), v(0);
    for (const auto& e : expected) {
        // Position and velocity are both fed back, so an error in either grows visible in the
        // later rows.
        p = DoppelTransformStrategy::SmoothDamp(p, {1, 0, 0}, v, 0.1f, 0.02f);
        EXPECT_NEAR(p.x, e[0], 1e-5f);
        EXPECT_NEAR(v.x, e[1], 1e-4f);
    }
}

struct FormationTest : ::testing::Test {
    engine::World world;
    engine::Node& start = world.CreateNode("PlayerStart");
    engine::rx::ReactiveProperty<float> ratio{0.5f};
    LevelHorizontalInfo horizontal{{-2, 0, 0}, {2, 0, 0}};

    // The start lies off the centre and away from z = 0, so the tests can tell which parts of a
    // slot's place depend on it: the resting x does, the starting x and the z do not.
    FormationTest() { start.SetPosition({0.5f, 0, -3}); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(0.02f);
    }
};

TEST_F(FormationTest, SlotsStandInSingleFileOnTheCentreLine) {
    DoppelTransformStrategy s(world, &start, horizontal, 3, ratio);
    ASSERT_EQ(s.GetSlotCount(), 3);
    for (int j = 0; j < 3; ++j) EXPECT_EQ(s.GetPosition(j), glm::vec3(0, 0, -(j + 1))) << "behind the player";
    // A slot at x = 0 is (0 + 2) / 4 of the way across the course.
    EXPECT_FLOAT_EQ(s.GetPositionRatio(0), 0.5f);
}

TEST_F(FormationTest, AMoveRipplesDownTheColumnOneFrameAPiece) {
    DoppelTransformStrategy s(world, &start, horizontal, 3, ratio);
    ratio.SetValue(1);  // the player's place: start x 0.5 plus the right edge's 2
    // Reference x of the three slots after each frame of 0.02 s.
    const float expected[][3] = {{0.153903904f, 0, 0},
                                 {0.478061142f, 0.00947456465f, 0},
                                 {0.84348281f, 0.0493858162f, 0.000583268995f},
                                 {1.18772648f, 0.136408839f, 0.00426876744f}};
    // The first step covers 0.0615616 of the distance: 2.5 * 0.0615616 = 0.1539 for slot 0. A
    // frame later slot 1 covers the same share of that, 0.00947, and slot 2 the same share of
    // 0.00947 in the third frame.
    for (const auto& frame : expected) {
        Run(1);
        for (int j = 0; j < 3; ++j) {
            EXPECT_NEAR(s.GetPosition(j).x, frame[j], 1e-5f) << "slot " << j;
            EXPECT_EQ(s.GetPosition(j).y, 0);
            EXPECT_EQ(s.GetPosition(j).z, -(j + 1));
        }
    }
}

struct ConvergeCase {
    float ratio;
    float x;          // where every slot comes to rest
    float slotRatio;  // the pose of a slot there
};

class FormationConvergeTest : public FormationTest, public ::testing::WithParamInterface<ConvergeCase> {};

TEST_P(FormationConvergeTest, EverySlotComesToRestAtThePlayersPlace) {
    DoppelTransformStrategy s(world, &start, horizontal, 4, ratio);
    ratio.SetValue(GetParam().ratio);
    // Six seconds, since every slot has to wait for the one ahead to settle.
    Run(300);
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(s.GetPosition(j).x, GetParam().x, 1e-4f) << "slot " << j;
        EXPECT_NEAR(s.GetPositionRatio(j), GetParam().slotRatio, 1e-4f) << "slot " << j;
    }
}

INSTANTIATE_TEST_SUITE_P(Ratios, FormationConvergeTest,
                         ::testing::Values(ConvergeCase{0.25f, 0.5f - 1, 0.375f},
                                           // ratios beyond the edges are clamped
                                           ConvergeCase{-0.5f, 0.5f - 2, 0.125f},
                                           // beyond the right edge: the slot's own ratio clamps to 1
                                           ConvergeCase{1.7f, 0.5f + 2, 1}));

TEST_F(FormationTest, NoSlotsIsAnEmptyFormation) {
    DoppelTransformStrategy s(world, &start, horizontal, 0, ratio);
    ratio.SetValue(0.9f);
    Run(3);
    EXPECT_EQ(s.GetSlotCount(), 0);
}

TEST_F(FormationTest, DisposedFormationKeepsItsLastPlaces) {
    DoppelTransformStrategy s(world, &start, horizontal, 2, ratio);
    ratio.SetValue(1);
    // After five frames the slots are still on their way, so a formation that kept running would
    // be caught by the exact comparisons below.
    Run(5);
    glm::vec3 a = s.GetPosition(0), b = s.GetPosition(1);
    s.Dispose();
    ratio.SetValue(0);
    Run(5);
    EXPECT_EQ(s.GetPosition(0), a);
    EXPECT_EQ(s.GetPosition(1), b);
}

TEST_F(FormationTest, FollowersFaceTheWayOfThePlayerStart) {
    DoppelTransformStrategy s(world, &start, horizontal, 1, ratio);
    glm::quat turn = glm::angleAxis(0.3f, glm::vec3(0, 1, 0));
    // Turned after the strategy was built: the rotation has to be read from the start when asked,
    // not stored at construction.
    start.SetRotation(turn);
    EXPECT_NEAR(glm::dot(s.GetRotation(), turn), 1, 1e-6f);
}

}  // namespace
