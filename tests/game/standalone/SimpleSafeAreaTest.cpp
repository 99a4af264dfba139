/*
 * Checks a component that fits a rect to the screen's safe area by setting its anchors to
 * fractions of the screen size. The fit happens on a frame step and is repeated only after the
 * screen's size has changed, not when the insets alone change.
 */
#include "game/standalone/SimpleSafeArea.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

struct SafeAreaWorld : ::testing::Test {
    engine::World world;
    engine::Node* area = nullptr;
    engine::RectTransform* rect = nullptr;

    void SetUp() override {
        world.AttachModule<engine::Screen>(1000, 2000);
        world.AttachModule<engine::EventSystem>();
        world.AttachModule<engine::Overlay>();
        // The insets are given as left, top, right, bottom.
        Screen().SetSafeAreaInsets(0, 100, 0, 50);  // a notch at the top, a home bar below
        engine::Node& canvas = world.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>().referenceResolution = {1000, 2000};
        area = &world.CreateNode("SafeArea", &canvas);
        rect = &area->AddComponent<engine::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        // With no size of its own, the rect covers exactly the area between its anchors, so the
        // screen rect shows the fit directly.
        rect->sizeDelta = {0, 0};
        area->AddComponent<SimpleSafeArea>();
    }
    engine::Screen& Screen() { return *world.GetModule<engine::Screen>(); }
    void Frame() { world.Step(1.0f / 60); }
};

TEST_F(SafeAreaWorld, FitsOnTheFirstFrame) {
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 1)) << "nothing before the first frame";
    Frame();
    // The bottom is 50 / 2000 = 0.025 and the top is (2000 - 100) / 2000 = 0.95, which leaves 1850
    // of height.
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 0.025f));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 0.95f));
    EXPECT_EQ(rect->GetScreenRect(), engine::Rect(0, 50, 1000, 1850));
}

TEST_F(SafeAreaWorld, RefitsAfterARotationButNotForTheSafeAreaAlone) {
    Frame();
    // Turned to landscape: the notch is now on the left.
    Screen().SetSize(2000, 1000);
    // The expected rect is now 2000 - 100 = 1900 wide and 1000 - 50 = 950 high.
    Screen().SetSafeAreaInsets(100, 0, 0, 50);
    Frame();
    EXPECT_EQ(rect->GetScreenRect(), Screen().GetSafeArea());
    EXPECT_EQ(rect->GetScreenRect(), engine::Rect(100, 50, 1900, 950));

    // Same size, new safe area: not picked up.
    Screen().SetSafeAreaInsets(0, 0, 0, 0);
    Frame();
    EXPECT_EQ(rect->GetScreenRect(), engine::Rect(100, 50, 1900, 950));
    auto& fit = *area->GetComponent<SimpleSafeArea>();
    // The remembered size equals the screen's, so the size check reports no change.
    EXPECT_EQ(fit.pre_w, 2000);
    EXPECT_EQ(fit.pre_h, 1000);
    EXPECT_FALSE(fit.CgeckUpdateScreenSize());
}

}  // namespace
