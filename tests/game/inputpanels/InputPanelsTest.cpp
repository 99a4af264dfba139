/*
 * Checks how pointer drags turn into normalised drag samples, and when the game lets them through.
 * The TouchArea fixture builds a small canvas by hand, injects pointer events frame by frame and
 * gathers what InputDirector publishes; its tests read positions, begin flags and the area's
 * active state. Cycle messages sent through a fake director switch the area on and off, so a drag
 * yields samples only after Run. The later tests use ScreensTestWorld instead and follow the same
 * path through the whole overlay, along with the button that starts the run.
 */
#include "tests/game/gamestatepanels/ScreensTestWorld.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

#include <gtest/gtest.h>

using namespace screenstest;

namespace {

// A touch area at pixels (100, 200)-(500, 800) of a 540x960 screen (canvas scale 0.5), raycast
// targets left of it and below it under the same panel, and empty screen above and right of it.
struct TouchArea : ::testing::Test {
    engine::World world;
    FakeGameStateDirector director;
    InputDirector input;
    TouchPanel* panel = nullptr;
    engine::Node* area = nullptr;
    std::vector<ScreenDragInfo> samples;
    // Comes after input and samples because members are initialised in order: the initialiser
    // calls input, and the callback appends to samples.
    engine::rx::Subscription sub =
        input.OnDragScreen().Subscribe([this](const ScreenDragInfo& s) { samples.push_back(s); });

    void SetUp() override {
        world.AttachModule<engine::Screen>(540, 960);
        world.AttachModule<engine::EventSystem>();
        world.AttachModule<engine::Overlay>();
        engine::Node& canvas = world.CreateNode("Canvas");
        canvas.AddComponent<engine::Canvas>();
        engine::Node& panelNode = world.CreateNode("TouchPanel", &canvas);
        area = &AddImage(panelNode, "Area", {200, 400}, {800, 1200});
        AddImage(panelNode, "Beside", {0, 400}, {200, 1200});
        AddImage(panelNode, "Below", {0, 0}, {1080, 400});
        panel = &panelNode.AddComponent<TouchPanel>();
        panel->raycastTarget = engine::Ref<engine::RectTransform>(area->GetComponent<engine::RectTransform>());
        panel->Construct(director, input);
        // The panel needs this frame to start, since that is when it reads the area's corners. Run
        // is published last so that each test begins with an active area.
        world.Step(1.0f / 60);
        director.Publish(CycleMessageType::Run);
    }
    // With anchors and pivot at zero, min is the lower left corner and size the extent, both in
    // canvas units. The scale of 0.5 halves them into pixels: {200, 400} and {800, 1200} cover x
    // 100 to 500 and y 200 to 800.
    engine::Node& AddImage(engine::Node& parent, const char* name, glm::vec2 min, glm::vec2 size) {
        engine::Node& n = world.CreateNode(name, &parent);
        auto& rt = n.AddComponent<engine::RectTransform>();
        rt.anchorMin = rt.anchorMax = rt.pivot = glm::vec2(0);
        rt.anchoredPosition = min;
        rt.sizeDelta = size;
        n.AddComponent<engine::Image>();
        return n;
    }
    // One drag, each point one frame; the samples it made.
    std::vector<ScreenDragInfo> Drag(const std::vector<glm::vec2>& path) {
        // Drops what earlier drags in the same test left, so the result holds this drag alone.
        samples.clear();
        auto& events = *world.GetModule<engine::EventSystem>();
        // A path of n points takes n + 1 frames, because the lift gets one of its own and repeats
        // the last point. The path must not be empty, as its first and last points are read
        // unchecked.
        events.InjectPointerDown(0, path.front());
        world.Step(1.0f / 60);
        for (size_t i = 1; i < path.size(); ++i) {
            events.InjectPointerMove(0, path[i]);
            world.Step(1.0f / 60);
        }
        events.InjectPointerUp(0, path.back());
        world.Step(1.0f / 60);
        return samples;
    }
};

struct PointCase {
    const char* name;
    glm::vec2 screen, expected;
};
void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }

class TouchAreaPoints : public TouchArea, public ::testing::WithParamInterface<PointCase> {};

// The press itself makes no sample. The move yields two, begin and drag, and the lift a third, all
// at the same point; for {200, 650} each reads (200 - 100) / 400 = 0.25 and (650 - 200) / 600 =
// 0.75.
TEST_P(TouchAreaPoints, NormalisesToTheAreaAndClamps) {
    const PointCase& c = GetParam();
    // Pressed on the area; the drag begins at the point and lifts there.
    auto got = Drag({{250, 450}, c.screen});
    ASSERT_EQ(got.size(), 3u) << "begin, drag and lift";
    for (auto& s : got) {
        EXPECT_NEAR(s.PositionNormalized().x, c.expected.x, 1e-6);
        EXPECT_NEAR(s.PositionNormalized().y, c.expected.y, 1e-6);
    }
}

// The clamped points must lie on Beside or Below: over empty screen the drag would make no samples
// and the count of three would fail.
INSTANTIATE_TEST_SUITE_P(Points, TouchAreaPoints,
                         ::testing::Values(PointCase{"BottomLeft", {100, 200}, {0, 0}},
                                           PointCase{"TopRight", {500, 800}, {1, 1}},
                                           PointCase{"Centre", {300, 500}, {0.5f, 0.5f}},
                                           PointCase{"QuarterAcross", {200, 650}, {0.25f, 0.75f}},
                                           PointCase{"BesideClampsX", {40, 500}, {0, 0.5f}},
                                           PointCase{"BelowClampsY", {300, 100}, {0.5f, 0}},
                                           PointCase{"BelowLeftClampsBoth", {40, 100}, {0, 0}},
                                           PointCase{"BelowRightClampsBoth", {530, 20}, {1, 0}}));

TEST_F(TouchArea, ExactlyOneBeginSamplePerDragAndTheLiftIsOrdinary) {
    auto got = Drag({{150, 300}, {200, 300}, {250, 350}, {300, 400}, {350, 450}});
    ASSERT_GE(got.size(), 5u);
    EXPECT_TRUE(got.front().IsBeginDrag);
    // The press was at x 150, which would read 0.125; 0.25 belongs to the first move, (200 - 100)
    // / 400.
    EXPECT_NEAR(got.front().PositionNormalized().x, 0.25f, 1e-6) << "the begin sample is where the drag began";
    int begins = 0;
    for (auto& s : got) begins += s.IsBeginDrag;
    EXPECT_EQ(begins, 1);
    EXPECT_FALSE(got.back().IsBeginDrag);
    // The lift reports the last point of the path: (350 - 100) / 400 and (450 - 200) / 600.
    EXPECT_NEAR(got.back().PositionNormalized().x, 0.625f, 1e-6);
    EXPECT_NEAR(got.back().PositionNormalized().y, 0.4166667f, 1e-6);

    auto second = Drag({{300, 300}, {400, 300}});
    ASSERT_FALSE(second.empty());
    EXPECT_TRUE(second.front().IsBeginDrag) << "every drag begins anew";
}

// A dropped begin sample is not made up for later. When the pointer returns in the middle of the
// drag, samples resume without a begin flag, so a listener cannot count on seeing one first.
TEST_F(TouchArea, NoSampleWhereTheRaycastHitsNothing) {
    // Pressed on the area, then dragged off every raycast target.
    auto got = Drag({{300, 500}, {300, 900}, {520, 900}, {300, 600}});
    ASSERT_EQ(got.size(), 2u) << "only the move back onto the area and its lift";
    EXPECT_FALSE(got[0].IsBeginDrag) << "the begin sample fell on empty screen and was dropped";
    EXPECT_NEAR(got[0].PositionNormalized().y, 4.0f / 6, 1e-6);
}

TEST_F(TouchArea, AreaIsActiveOnlyDuringRun) {
    // Run comes between the other states so that each of them has to switch off an area that was
    // on; for the first Ready, SetUp has already published Run.
    for (auto [type, active] : {std::pair{CycleMessageType::Ready, false},
                                {CycleMessageType::Run, true},
                                {CycleMessageType::Finish, false},
                                {CycleMessageType::Run, true},
                                {CycleMessageType::Result, false},
                                {CycleMessageType::Run, true},
                                {CycleMessageType::Fail, false}}) {
        director.Publish(type);
        EXPECT_EQ(area->IsActiveSelf(), active) << ToString(type);
        EXPECT_EQ(Drag({{300, 500}, {350, 550}}).empty(), !active) << ToString(type);
    }
}

TEST_F(TouchArea, CornersAreReadOnceAtStart) {
    auto& rt = *area->GetComponent<engine::RectTransform>();
    // The panel has already started. Measured afresh, the widened rect would span 540 pixels and x
    // 300 would give about 0.56; the corners kept from the start give (300 - 100) / 400 = 0.5.
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {1080, 1920};
    EXPECT_NEAR(panel->CalcNormalizedPosition({300, 500}).x, 0.5f, 1e-6);
}

// The whole overlay: the touch area and the run-start button follow the cycle and the levels.
TEST(Overlay, DragsBecomeSamplesOnlyDuringTheRun) {
    ScreensTestWorld s(true, 540, 1170);
    s.Frame();
    s.director.Publish(CycleMessageType::Ready);
    s.Drag({{270, 600}, {300, 600}, {330, 620}});
    EXPECT_TRUE(s.samples.empty()) << "the run has not started";

    // Announcing a level brings up the run-start button under the click. The test publishes no Run
    // itself: the samples below show that the click alone took the cycle there.
    s.levels.Announce(0);
    s.Click({270, 600});
    EXPECT_EQ(s.director.startRunCalls, 1);
    EXPECT_FALSE(s.IsShown("FullScreenButtons/RunStartButton"));
    // The area here fills the 540 x 1170 screen, so x 405 reads 0.75 and y 585 reads 0.5. Two
    // moves give begin, drag, drag and lift, hence four samples.
    s.Drag({{270, 585}, {405, 585}, {540, 1170}});
    ASSERT_EQ(s.samples.size(), 4u);
    EXPECT_TRUE(s.samples[0].IsBeginDrag);
    EXPECT_NEAR(s.samples[0].PositionNormalized().x, 0.75f, 1e-3);
    EXPECT_NEAR(s.samples[0].PositionNormalized().y, 0.5f, 1e-3);
    EXPECT_NEAR(s.samples.back().PositionNormalized().x, 1, 1e-6);
    EXPECT_NEAR(s.samples.back().PositionNormalized().y, 1, 1e-6);

    s.samples.clear();
    s.director.Publish(CycleMessageType::Finish);
    s.Drag({{270, 600}, {300, 600}, {330, 620}});
    EXPECT_TRUE(s.samples.empty());
}

class RunStartButtonTest : public ::testing::TestWithParam<CycleMessageType> {};

// Ready alone does not show the button; the announcement does, and each message of the cycle, a
// second Ready included, hides it again.
TEST_P(RunStartButtonTest, ShownByALevelAnnouncementHiddenByEveryMessage) {
    ScreensTestWorld s;
    s.Frame();
    const std::string button = "FullScreenButtons/RunStartButton";
    s.director.Publish(CycleMessageType::Ready);
    EXPECT_FALSE(s.IsShown(button));
    s.levels.Announce(3);
    EXPECT_TRUE(s.IsShown(button));
    s.director.Publish(GetParam());
    EXPECT_FALSE(s.IsShown(button));
    // The centre is still worked out for the hidden button, so the tap lands where it was shown.
    s.Click(s.CentreOf(button));
    EXPECT_EQ(s.director.startRunCalls, 0) << "a hidden button takes no taps";
}

// Each case is named after its message. GoogleTest wants these names unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cycle, RunStartButtonTest,
                         ::testing::Values(CycleMessageType::Ready, CycleMessageType::Run, CycleMessageType::Finish,
                                           CycleMessageType::Result, CycleMessageType::Fail),
                         [](const auto& info) { return std::string(ToString(info.param)); });

}  // namespace
