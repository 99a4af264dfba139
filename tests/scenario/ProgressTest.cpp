// The run's progress bar on the real scene: walls passed out of ten and the
// column's mates, kept inside the safe area.
#include "tests/scenario/SceneFixture.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PlayerPool.h"
#include "game/gamestatepanels/RunProgress.h"

#include "engine/ui/Text.h"

#include <string>

namespace {

using namespace poseway;

// Plays one perfect stage on each screen shape and compares the progress bar with counts taken
// from the game itself. A subscription to the player pool counts passed walls, and the doppel pool
// gives the number of mates. Every frame until the finish, the bar's texts and fill must agree
// with both.
struct SafeCase {
    const char* name;
    int width, height;
    glm::vec4 insets;  // left, top, right, bottom
};
// The suite below gives no name generator, so its tests are numbered and this print tells which
// phone failed.
void PrintTo(const SafeCase& c, std::ostream* os) { *os << c.name; }

class ProgressTest : public SceneFixture, public ::testing::WithParamInterface<SafeCase> {};

TEST_P(ProgressTest, CountsEveryWallAndMateOfAPerfectStageInsideTheSafeArea) {
    const SafeCase& c = GetParam();
    Boot();
    auto* screen = World().GetModule<engine::Screen>();
    screen->SetSize(c.width, c.height);
    screen->SetSafeAreaInsets(c.insets.x, c.insets.y, c.insets.z, c.insets.w);
    Autoplay play(*session, Autoplay::Mode::Perfect);
    int passes = 0;
    auto sub =
        World().FindComponent<PlayerPool>(true)->OnPassPanel().Subscribe([&](const PassPanelInfo&) { ++passes; });
    auto* progress = World().FindComponent<RunProgress>(true);
    ASSERT_NE(progress, nullptr);
    StepUntil([&] { return log.Contains("Run"); });
    Frame();
    ASSERT_TRUE(progress->GetNode().IsActiveInHierarchy()) << "shown while running";
    engine::Rect safe = screen->GetSafeArea();
    engine::Rect bar = progress->GetComponent<engine::RectTransform>()->GetScreenRect();
    EXPECT_GE(bar.x, safe.x);
    EXPECT_LE(bar.x + bar.width, safe.x + safe.width);
    // Screen y grows upwards, so y plus height is the top edge. With the notch the safe area runs
    // from 40 to 1170, and the bar's lower edge must lie above 40 + 0.8 * 1130 = 944.
    EXPECT_LE(bar.y + bar.height, safe.y + safe.height) << "below the notch";
    EXPECT_GT(bar.y, safe.y + safe.height * 0.8f) << "at the top";
    auto& doppels = *World().FindComponent<DoppelPool>(true);
    // The cap counts ticks since boot and ends a run that never finishes; the count of ten passes
    // below then tells.
    while (!log.Contains("Finish") && ticks < 6000) {
        Frame();
        EXPECT_EQ(progress->wallsText->GetText(), std::to_string(passes) + "/10");
        // The fill is stretched by its right anchor, so 3 walls passed put it at 0.3.
        EXPECT_FLOAT_EQ(progress->fill->anchorMax.x, passes / 10.0f);
        EXPECT_EQ(progress->matesText->GetText(), "\u00d7" + std::to_string(doppels.GetInstances().size()));
        if (HasFailure()) break;
    }
    EXPECT_EQ(passes, 10);
    EXPECT_FALSE(progress->GetNode().IsActiveInHierarchy()) << "gone with the run";
    Director().NextStage();
    Frame();
    EXPECT_EQ(progress->GetWallsPassed(), 0) << "each stage counts from nothing";
}

INSTANTIATE_TEST_SUITE_P(Phones, ProgressTest,
                         ::testing::Values(SafeCase{"Ratio9x19_5", 540, 1170, {0, 0, 0, 0}},
                                           SafeCase{"Ratio9x21WithANotch", 540, 1260, {0, 90, 0, 40}},
                                           SafeCase{"Ratio3x4", 768, 1024, {0, 0, 0, 0}}));

}  // namespace
