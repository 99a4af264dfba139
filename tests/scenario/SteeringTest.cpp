#include "tests/scenario/SceneFixture.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/Autoplay.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <cmath>

namespace {

using namespace poseway;

// Drags through the real pointer path during a run of the first level.
class SteeringTest : public SceneFixture {
protected:
    void StartRun() {
        BootToRun();
        ASSERT_TRUE(log.Contains("Run"));
        Steps(2);
    }
    PlayerMove& Move() { return Player()->Move(); }
    float X() { return Move().Transform().GetPosition().x; }
    glm::vec2 ScreenSize() {
        auto* s = World().GetModule<engine::Screen>();
        return {static_cast<float>(s->GetWidth()), static_cast<float>(s->GetHeight())};
    }
    // A drag from `from` to `to`, as fractions of the screen, then a frame.
    void DragOnScreen(glm::vec2 from, glm::vec2 to, int moves, int frames) {
        glm::vec2 size = ScreenSize();
        Drag(from * size, to * size, moves, frames);
        Steps(1);
    }
};

struct SwipeCase {
    const char* name;
    int moves, frames;
};
void PrintTo(const SwipeCase& c, std::ostream* os) { *os << c.name; }

class SwipeSpeed : public SteeringTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeSpeed, QuarterWidthMovesOneMetreAtAnySpeed) {
    const SwipeCase& c = GetParam();
    StartRun();
    float x0 = X();
    ASSERT_NEAR(x0, 0, 1e-3);
    DragOnScreen({0.4f, 0.5f}, {0.65f, 0.5f}, c.moves, c.frames);
    Steps(40);
    ASSERT_FALSE(log.Contains("Finish")) << "the run went on throughout";
    // An unrotated runner goes left for a drag to the right; whatever its turn, one metre.
    EXPECT_NEAR(std::abs(X() - x0), 1.0f, 0.01f);
    EXPECT_NEAR(X(), Move().GetTarget().x, 1e-3) << "settled";
}

INSTANTIATE_TEST_SUITE_P(Swipes, SwipeSpeed,
                         ::testing::Values(SwipeCase{"TwoFrames", 2, 2}, SwipeCase{"TenFrames", 10, 10},
                                           SwipeCase{"SixtyFrames", 60, 60}, SwipeCase{"ManyMovesInOneFrame", 30, 1},
                                           SwipeCase{"SeveralMovesPerFrame", 60, 4}));

TEST_F(SteeringTest, ResizedScreenIsMeasuredAgainAndSteersAcrossItsWholeWidth) {
    StartRun();
    // The course holds still, so that no wall ends the run during the long steering.
    auto* level = Level();
    ASSERT_NE(level, nullptr);
    level->SetScrollEnabled(false);
    float x0 = X();
    World().GetModule<engine::Screen>()->SetSize(1080, 2340);
    Steps(1);
    DragOnScreen({0.4f, 0.5f}, {0.65f, 0.5f}, 10, 10);
    // Measured at the old size, a quarter of the new width would have been half the area.
    Steps(40);
    EXPECT_NEAR(std::abs(X() - x0), 1.0f, 0.01f) << "a quarter of the new width";

    // Across the whole new width: 4 m, from the edge it was pushed against.
    const auto& h = level->GetLevelHorizontal();
    auto ratio = [&] { return h.HorizontalRatio(Move().Transform().GetPosition()); };
    glm::vec2 left{0.01f, 0.5f}, right{0.99f, 0.5f};
    // Which way a drag to the right goes depends on the runner's turn.
    bool rightIsPlus = X() > x0;
    DragOnScreen(rightIsPlus ? right : left, rightIsPlus ? left : right, 20, 10);
    Steps(40);
    DragOnScreen(rightIsPlus ? right : left, rightIsPlus ? left : right, 20, 10);
    Steps(40);
    EXPECT_NEAR(ratio(), 0, 1e-3) << "pushed against the left edge";
    float xLeft = X();
    DragOnScreen(rightIsPlus ? left : right, rightIsPlus ? right : left, 20, 10);
    Steps(40);
    EXPECT_NEAR(X() - xLeft, 4 * 0.98f, 0.01f);
    DragOnScreen(rightIsPlus ? left : right, rightIsPlus ? right : left, 20, 10);
    Steps(40);
    EXPECT_NEAR(ratio(), 1, 1e-3) << "and then against the right one";
    ASSERT_FALSE(log.Contains("Finish")) << "the run went on throughout";
}

}  // namespace
