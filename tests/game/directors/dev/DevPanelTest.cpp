/*
 * Drives the developer strip in a freshly loaded overlay and checks what reaches the fake
 * directors, where the cursor lands and which frame time is printed. Tests that use
 * ScreensTestWorld pick a development or a release build with its first argument. Click steps the
 * world after its injected press and release, whereas an injected move has to be followed by Frame
 * before the cursor is read. The fakes keep call counters and a list of published messages, and
 * the assertions compare those with what the click should have caused.
 */
#include "tests/game/gamestatepanels/ScreensTestWorld.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>

using namespace screenstest;

namespace {

// An empty count marks the button that calls no counted stage method; the test then expects camera
// changes instead.
struct DevButtonCase {
    const char* button;
    std::function<int(ScreensTestWorld&)> count;  // how often its action happened
    CycleMessageType published;                   // Null: none
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of DevButtonCase. Failures then name the button.
void PrintTo(const DevButtonCase& c, std::ostream* os) { *os << c.button; }

class DevButtonTest : public ::testing::TestWithParam<DevButtonCase> {};

// No handler checks the cycle: each button works during Ready and during Result.
TEST_P(DevButtonTest, EachButtonDrivesItsCallInEveryCycle) {
    const DevButtonCase& c = GetParam();
    ScreensTestWorld s(true);
    int cameraChanges = 0;
    auto sub = s.dev.OnCameraChange().Subscribe([&](const engine::rx::Unit&) { ++cameraChanges; });
    std::string path = std::string("DevPanel/Strip/") + c.button;
    for (CycleMessageType cycle : {CycleMessageType::Ready, CycleMessageType::Result}) {
        s.director.Publish(cycle);
        // Publishing the cycle records it in the same list, so it is cleared here to leave only
        // what the click publishes. After the loop the list therefore holds the messages of the
        // second click alone, while the call counters cover both.
        s.director.published.clear();
        s.Click(s.CentreOf(path));
    }
    // One click in each of the two cycles gives two calls.
    int expectedCount = 2;
    if (c.count) {
        EXPECT_EQ(c.count(s), expectedCount);
    }
    if (c.published == CycleMessageType::Null) {
        EXPECT_TRUE(s.director.published.empty());
    } else {
        EXPECT_EQ(s.director.published, (std::vector<CycleMessageType>{c.published}));
    }
    // Stage buttons must leave the camera stream silent, so a button wired to the wrong call fails
    // here even if its own counter is right.
    EXPECT_EQ(cameraChanges, c.count ? 0 : expectedCount);
}

// Retry and Next both end in a Ready message from the fake, so only their separate counters tell
// them apart.
INSTANTIATE_TEST_SUITE_P(
    Buttons, DevButtonTest,
    ::testing::Values(DevButtonCase{"FailButton", [](ScreensTestWorld& s) { return s.director.failStageCalls; },
                                    CycleMessageType::Fail},
                      DevButtonCase{"RetryButton", [](ScreensTestWorld& s) { return s.director.retryStageCalls; },
                                    CycleMessageType::Ready},
                      DevButtonCase{"NextButton", [](ScreensTestWorld& s) { return s.director.nextStageCalls; },
                                    CycleMessageType::Ready},
                      DevButtonCase{"CameraChangeButton", nullptr, CycleMessageType::Null}));

TEST(DevPanel, HairButtonsDoNothing) {
    ScreensTestWorld s(true);
    s.Click(s.CentreOf("DevPanel/Strip/AddHairEnemyButton"));
    s.Click(s.CentreOf("DevPanel/Strip/AddHairPlayerButton"));
    EXPECT_TRUE(s.director.published.empty());
}

TEST(DevPanel, CursorFollowsEveryMoveOfThePointerOnly) {
    ScreensTestWorld s(true, 540, 960);  // half the reference resolution: two canvas units per pixel
    engine::Node& cursor = s.Find("DevPanel/Cursor");
    // The screen centre is (270, 480), so this point lies (100, 50) pixels from it, which at two
    // canvas units per pixel is (200, 100).
    s.Events().InjectPointerMove(0, {370, 530});
    s.Frame();
    EXPECT_EQ(cursor.GetLocalPosition(), glm::vec3(200, 100, 0));

    // Holding still: no update, so a position set by hand stays.
    cursor.SetLocalPosition(glm::vec3(-1));
    s.Frame();
    s.Frame();
    EXPECT_EQ(cursor.GetLocalPosition(), glm::vec3(-1));
    // A quarter of a pixel is enough to count as a move: 100.25 pixels from the centre, doubled,
    // gives 200.5.
    s.Events().InjectPointerMove(0, {370.25f, 530});
    s.Frame();
    EXPECT_EQ(cursor.GetLocalPosition(), glm::vec3(200.5f, 100, 0));
}

TEST(DevPanel, CursorSitsUnderThePointerBesideANotch) {
    ScreensTestWorld s(true, 540, 1170);
    // The unequal insets leave a safe area from 30 to 1110, whose centre is 570 and not the
    // screen's 585. An offset taken from the wrong centre would miss the pointer by 15 pixels.
    s.GetScreen().SetSafeAreaInsets(0, 60, 0, 30);
    s.Events().InjectPointerMove(0, {378, 468});
    s.Frame();
    glm::vec2 centre = s.CentreOf("DevPanel/Cursor");
    EXPECT_NEAR(centre.x, 378, 1e-3);
    EXPECT_NEAR(centre.y, 468, 1e-3);
}

TEST(DevPanel, CursorLetsTapsThrough) {
    ScreensTestWorld s(true);
    s.Frame();
    s.levels.Announce(0);
    glm::vec2 at = s.CentreOf("FullScreenButtons/RunStartButton");
    // The move and the frame put the cursor on the button first, so that the click has to pass
    // through it.
    s.Events().InjectPointerMove(0, at);
    s.Frame();
    s.Click(at);
    EXPECT_EQ(s.director.startRunCalls, 1);
}

TEST(DevPanel, FrameTimeIsTheMedianTimeBetweenShownFramesOverTheLastSecond) {
    ScreensTestWorld s(true);
    s.Frame();
    auto& panel = s.Get<DevPanel>("DevPanel");
    auto& text = s.Get<engine::Text>("DevPanel/Strip/FrameTimePlate/FrameTime");
    // The world steps at its own pace; only the shown frames' clock counts.
    double now = 10;
    // Advances the shown-frame clock by the given interval while the world steps 1/60 s, so a
    // panel that measured world time would print about 16.7 ms.
    auto show = [&](double interval, int frames) {
        for (int i = 0; i < frames; ++i) {
            now += interval;
            panel.AddFrameShown(now);
            s.Frame(1.0f / 60);
        }
    };
    show(0.025, 20);
    EXPECT_EQ(text.GetText(), "25.0 ms");
    show(0.09, 1);
    EXPECT_EQ(text.GetText(), "25.0 ms") << "one hitch does not move the median";
    // 26 frames of 40 ms span 1.04 s, which pushes the 25 ms frames and the hitch out of the
    // one-second window.
    show(0.04, 26);
    EXPECT_EQ(text.GetText(), "40.0 ms") << "frames more than a second old leave the median";
}

TEST(DevPanel, ReleaseBuildHidesThePanelAndWiresNothing) {
    ScreensTestWorld s(false, 540, 960);
    EXPECT_FALSE(s.Find("DevPanel").IsActiveSelf());
    engine::Node& cursor = s.Find("DevPanel/Cursor");
    auto& text = s.Get<engine::Text>("DevPanel/Strip/FrameTimePlate/FrameTime");
    int cameraChanges = 0;
    auto sub = s.dev.OnCameraChange().Subscribe([&](const engine::rx::Unit&) { ++cameraChanges; });
    // Where the buttons would be, taps reach nothing.
    for (const char* button : {"FailButton", "RetryButton", "NextButton", "CameraChangeButton"})
        s.Click(s.CentreOf(std::string("DevPanel/Strip/") + button));
    // In a development build of this size the same point moves the cursor to (200, 100), so a
    // cursor still at zero shows that nothing follows the pointer.
    s.Events().InjectPointerMove(0, {370, 530});
    for (int i = 0; i < 5; ++i) s.Frame(0.02f);
    EXPECT_TRUE(s.director.published.empty());
    EXPECT_EQ(cameraChanges, 0);
    EXPECT_EQ(cursor.GetLocalPosition(), glm::vec3(0));
    EXPECT_EQ(text.GetText(), "");
    EXPECT_FALSE(s.Find("DevPanel").IsActiveSelf());
}

TEST(DevPanel, WithoutADeveloperDirectorByItsFirstFrameItHides) {
    // The world is put together by hand, without a container, so nothing calls Construct on the
    // panel and it never receives its directors.
    engine::World world;
    world.AttachModule<engine::Screen>(1080, 1920);
    world.AttachModule<engine::EventSystem>();
    world.AttachModule<engine::Overlay>();
    world.AttachModule<engine::TweenRunner>();
    engine::ContentRegistry registry;
    engine::RegisterRenderContent(registry);
    engine::RegisterUiContent(registry);
    RegisterScreensContent(registry);
    engine::ContentLoader loader(registry, ContentRoot());
    auto& overlay = engine::Instantiate(world, *loader.LoadTemplate("ui/overlay.json"));
    ASSERT_TRUE(overlay.FindDescendant("DevPanel")->IsActiveSelf()) << "waiting to be told";
    world.Step(1.0f / 60);
    EXPECT_FALSE(overlay.FindDescendant("DevPanel")->IsActiveSelf());
}

TEST(DevPanel, ReleaseBuildPanelStaysUnwiredWhenShownByHand) {
    ScreensTestWorld s(false);
    // A hidden panel gets no taps whether or not it is wired. Showing it by hand separates the two
    // cases.
    s.Find("DevPanel").SetActive(true);
    s.Click(s.CentreOf("DevPanel/Strip/FailButton"));
    s.Events().InjectPointerMove(0, {700, 1100});
    s.Frame();
    EXPECT_TRUE(s.director.published.empty());
    EXPECT_EQ(s.Find("DevPanel/Cursor").GetLocalPosition(), glm::vec3(0));
}

}  // namespace
