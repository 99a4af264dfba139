/*
 * Checks the overlay template itself: that its components hold references to the right nodes, and
 * that its layout suits several phone shapes. The layout test builds a world for each screen size,
 * applies the insets and steps a frame, then compares rectangles in screen pixels. Panels that are
 * hidden at the time are measured as well, since their rectangles can be read without showing
 * them.
 */
#include "tests/game/gamestatepanels/ScreensTestWorld.h"

#include "game/standalone/SimpleSafeArea.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace screenstest;
using engine::Rect;

namespace {

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at 10 and one starting at 10 are apart.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f &&
           inner.x + inner.width <= outer.x + outer.width + 0.5f &&
           inner.y + inner.height <= outer.y + outer.height + 0.5f;
}

TEST(OverlayTemplate, HoldsEveryScreenComponentWiredToItsNodes) {
    ScreensTestWorld s;
    EXPECT_EQ(s.overlay->GetComponent<engine::Canvas>()->referenceResolution, glm::vec2(1080, 1920));
    EXPECT_NE(s.Find("SafeArea").GetComponent<SimpleSafeArea>(), nullptr);
    auto& touch = s.Get<TouchPanel>("TouchPanel");
    // Stops the test before the next line follows an empty reference.
    ASSERT_TRUE(touch.raycastTarget);
    EXPECT_EQ(&touch.raycastTarget->GetNode(), &s.Find("TouchPanel/TouchArea"));
    EXPECT_FALSE(s.Find("TouchPanel/TouchArea").IsActiveSelf());
    auto& buttons = s.Get<FullScreenButtons>("FullScreenButtons");
    ASSERT_TRUE(buttons.runStartButton);
    EXPECT_FALSE(buttons.runStartButton->GetNode().IsActiveSelf());
    EXPECT_EQ(s.Get<engine::Text>("ReadyPanel/Title").GetText(), "Level 1");
    auto& dev = s.Get<DevPanel>("DevPanel");
    EXPECT_EQ(dev.canvas.Get(), s.overlay->GetComponent<engine::Canvas>());
    for (auto* b : {&dev.failButton, &dev.retryButton, &dev.nextButton, &dev.cameraChangeButton,
                    &dev.addHairEnemyButton, &dev.addHairPlayerButton})
        EXPECT_TRUE(*b);
    EXPECT_TRUE(dev.cursorRect && dev.cursorImageTransform && dev.cursorButton && dev.cursorCanvasGroup &&
                dev.frameTimeText);
}

// Insets are in screen pixels and default to none, which describes a phone without a notch.
struct PhoneCase {
    int width, height;
    glm::vec4 insets{0};  // left, top, right, bottom
};
void PrintTo(const PhoneCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << (c.insets == glm::vec4(0) ? "" : " with a notch");
}

class OverlayLayoutTest : public ::testing::TestWithParam<PhoneCase> {};

// The developer strip stays out of the player's way, and everything the player needs is on screen.
TEST_P(OverlayLayoutTest, DevStripKeepsClearOfThePlayersControls) {
    const PhoneCase& c = GetParam();
    ScreensTestWorld s(true, c.width, c.height);
    // The insets arrive after the overlay is built, so a frame has to pass before the layout is
    // read.
    s.GetScreen().SetSafeAreaInsets(c.insets.x, c.insets.y, c.insets.z, c.insets.w);
    s.Frame();
    const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
    const Rect screen = s.GetScreen().GetSafeArea();
    const Rect strip = s.Get<engine::RectTransform>("DevPanel/Strip").GetScreenRect();
    // The central 80 by 60 percent of the glass is kept for play: on 1080x1920 that is x from 108
    // to 972 and y from 384 to 1536.
    const Rect middle(w * 0.1f, h * 0.2f, w * 0.8f, h * 0.6f);
    EXPECT_TRUE(Inside(strip, screen));
    EXPECT_FALSE(Overlaps(strip, middle));
    EXPECT_LT(strip.height, h * 0.06f);
    // Each control is tested against the safe area and the strip, so moving either one in the
    // template can fail here.
    for (const char* path : {"ResultPanel/NextButton", "FailPanel/RetryButton", "ReadyPanel/TitlePlate",
                             "ReadyPanel/HintPlate", "ResultPanel/Text1", "ResultPanel/Text2", "ResultPanel/StageText",
                             "FailPanel/FailText", "FinishPanel/Plate", "RunPanel/HintPlate"}) {
        Rect r = s.Get<engine::RectTransform>(path).GetScreenRect();
        EXPECT_TRUE(Inside(r, screen)) << path;
        EXPECT_FALSE(Overlaps(strip, r)) << path;
    }
    // Touches count anywhere on the glass, and the area's corners need no safe-area fit first.
    EXPECT_EQ(s.Get<engine::RectTransform>("TouchPanel/TouchArea").GetScreenRect(), Rect(0, 0, w, h));
    EXPECT_EQ(s.Get<engine::RectTransform>("FullScreenButtons/RunStartButton").GetScreenRect(), Rect(0, 0, w, h));
    // The fail panel darkens the whole glass, notch and home bar included.
    EXPECT_TRUE(Inside(Rect(0, 0, w, h), s.Get<engine::RectTransform>("FailPanel/Background").GetScreenRect()));
}

// The 540x1170 screen appears with and without insets, so a failure in only one of them points to
// the safe-area fit and not to the aspect ratio.
INSTANTIATE_TEST_SUITE_P(Phones, OverlayLayoutTest,
                         ::testing::Values(PhoneCase{1080, 1920}, PhoneCase{540, 1170}, PhoneCase{720, 1280},
                                           PhoneCase{1170, 2532, {0, 141, 0, 102}},
                                           PhoneCase{540, 1170, {0, 60, 0, 30}}));

}  // namespace
