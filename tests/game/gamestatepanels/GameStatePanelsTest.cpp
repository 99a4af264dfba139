/*
 * Publishes cycle messages through the fake director and checks which of the five panels show,
 * what they say and how the result and fail panels animate in. Panel texts and start positions are
 * checked right after a publish, while the animated values need the world to step. RunUntil takes
 * a reading of the world's clock and not a span, so a test that publishes at time zero can use the
 * sequence's own times directly. A test that publishes later has to add its starting time.
 */
#include "tests/game/gamestatepanels/ScreensTestWorld.h"

#include "engine/ui/Text.h"

#include <gtest/gtest.h>

using namespace screenstest;
using engine::Button;
using engine::RectTransform;
using engine::Text;

namespace {

const char* const kPanels[] = {"ReadyPanel", "RunPanel", "FinishPanel", "ResultPanel", "FailPanel"};

// The flags follow the order of kPanels, and each row of the table has exactly one of them set.
struct SelectionCase {
    CycleMessageType message;
    bool ready, run, finish, result, fail;
};
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << ToString(c.message); }

class PanelSelectionTest : public ::testing::TestWithParam<SelectionCase> {};

TEST_P(PanelSelectionTest, EveryMessageSetsAllFivePanels) {
    const SelectionCase& c = GetParam();
    ScreensTestWorld s;
    // Everything on first, so that each hidden panel is hidden by the message itself.
    for (const char* panel : kPanels) s.Find(panel).SetActive(true);
    s.director.Publish(c.message);
    s.Frame();  // the result panel shows itself from its sequence
    EXPECT_EQ(s.IsShown("ReadyPanel"), c.ready);
    EXPECT_EQ(s.IsShown("RunPanel"), c.run);
    EXPECT_EQ(s.IsShown("FinishPanel"), c.finish);
    EXPECT_EQ(s.IsShown("ResultPanel"), c.result);
    EXPECT_EQ(s.IsShown("FailPanel"), c.fail);
}

// Null has no row because the fake publishes nothing for it.
INSTANTIATE_TEST_SUITE_P(Cycle, PanelSelectionTest,
                         ::testing::Values(SelectionCase{CycleMessageType::Ready, true, false, false, false, false},
                                           SelectionCase{CycleMessageType::Run, false, true, false, false, false},
                                           SelectionCase{CycleMessageType::Finish, false, false, true, false, false},
                                           SelectionCase{CycleMessageType::Result, false, false, false, true, false},
                                           SelectionCase{CycleMessageType::Fail, false, false, false, false, true}));

// No message is published and no frame is stepped, so this is the state left by loading the
// overlay and building the container.
TEST(GameStatePanels, SceneOpensOnTheReadyPanelAlone) {
    ScreensTestWorld s;
    EXPECT_TRUE(s.IsShown("ReadyPanel"));
    for (const char* panel : {"RunPanel", "FinishPanel", "ResultPanel", "FailPanel"})
        EXPECT_FALSE(s.IsShown(panel)) << panel;
}

TEST(GameStatePanels, LevelTitleCountsFromOneInBothPanels) {
    ScreensTestWorld s;
    auto& title = s.Get<Text>("ReadyPanel/Title");
    auto& stage = s.Get<Text>("ResultPanel/StageText");
    // The first pair is spelled out because the list takes its element type from it; bare braces
    // alone would not deduce one. Index 9 also checks the step to two digits.
    for (auto [index, expected] : {std::pair{0, "Level 1"}, {9, "Level 10"}}) {
        s.levels.Announce(index);
        EXPECT_EQ(title.GetText(), expected);
        EXPECT_EQ(stage.GetText(), expected);
    }
    // The same index again still rewrites both.
    title.SetText("stale");
    stage.SetText("stale");
    s.levels.Announce(9);
    EXPECT_EQ(title.GetText(), "Level 10");
    EXPECT_EQ(stage.GetText(), "Level 10");
}

TEST(GameStatePanels, WordingSaysHowTheRunEnded) {
    ScreensTestWorld s;
    auto& finish = s.Get<Text>("FinishPanel/Plate/Text");
    auto& headline = s.Get<Text>("ResultPanel/Text1");
    auto& line = s.Get<Text>("ResultPanel/Text2");
    auto& stage = s.Get<Text>("ResultPanel/StageText");
    // Index 2 reads as "Level 3" in all the cases below. It is unrelated to the 3 walls of the
    // first case, as the last case shows with 0 walls and the same title.
    s.levels.Announce(2);
    struct Case {
        int bodyPanelIndex;
        const char *finish, *headline, *line, *stage;
    };
    // Ten walls out of ten is a clear, which moves the level name from the headline to the stage
    // line. The failed run after it checks that the clear's wording does not linger.
    for (const Case& c :
         {Case{3, "Ouch!", "Level 3", "3/10 walls", ""}, Case{10, "Finish!", "Great", "Stage clear", "Level 3"},
          Case{0, "Ouch!", "Level 3", "0/10 walls", ""}}) {
        s.director.Publish(CycleMessageType::Run);
        // Only this message carries the number of walls. The Result message has none, so the
        // result wording depends on Finish having come first.
        s.director.Publish(std::make_shared<FinishMessage>(c.bodyPanelIndex));
        s.director.Publish(CycleMessageType::Result);
        EXPECT_EQ(finish.GetText(), c.finish) << c.bodyPanelIndex;
        EXPECT_EQ(headline.GetText(), c.headline) << c.bodyPanelIndex;
        EXPECT_EQ(line.GetText(), c.line) << c.bodyPanelIndex;
        EXPECT_EQ(stage.GetText(), c.stage) << c.bodyPanelIndex;
    }
}

// Members are initialised in the order they are declared, so the world has to stay first for the
// references below to bind to loaded nodes. The button's centre is read before an entrance changes
// its scale.
struct ResultWorld : ::testing::Test {
    ScreensTestWorld s;
    engine::Node& text1 = s.Find("ResultPanel/Text1");
    engine::Node& text2 = s.Find("ResultPanel/Text2");
    engine::Node& next = s.Find("ResultPanel/NextButton");
    Button& nextButton = *next.GetComponent<Button>();
    glm::vec2 nextAt = s.CentreOf("ResultPanel/NextButton");
};

TEST_F(ResultWorld, EntranceTimings) {
    s.director.Publish(CycleMessageType::Result);
    // Start values at once, before the panel is shown.
    EXPECT_FALSE(s.IsShown("ResultPanel"));
    EXPECT_FLOAT_EQ(text1.GetLocalScale().x, 3);
    EXPECT_FLOAT_EQ(text2.GetLocalScale().y, 3);
    EXPECT_FLOAT_EQ(next.GetLocalScale().x, 0.2f);
    EXPECT_FALSE(next.IsActiveSelf());

    // The texts have shrunk from three times their size to normal by now, while the button is
    // still off.
    s.RunUntil(1.0);
    EXPECT_TRUE(s.IsShown("ResultPanel"));
    EXPECT_NEAR(text1.GetLocalScale().x, 1, 1e-4);
    EXPECT_NEAR(text2.GetLocalScale().z, 1, 1e-4);
    s.RunUntil(1.15);
    EXPECT_FALSE(next.IsActiveSelf());
    // The checks at 1.15 s and 1.25 s bracket the button's appearance at about 1.2 s, leaving one
    // 0.05 s frame on either side.
    s.RunUntil(1.25);
    EXPECT_TRUE(next.IsActiveSelf());
    EXPECT_FALSE(nextButton.IsInteractable());
    EXPECT_GT(next.GetLocalScale().x, 0.2f);
    s.RunUntil(1.65);
    EXPECT_FALSE(nextButton.IsInteractable());
    // The button is visible for about half a second before it accepts clicks; 1.65 s and 1.75 s
    // bracket that change in the same way.
    s.RunUntil(1.75);
    EXPECT_TRUE(nextButton.IsInteractable());
    EXPECT_NEAR(next.GetLocalScale().x, 1, 1e-4);
}

TEST_F(ResultWorld, NextButtonCannotBeClickedBefore1Point7Seconds) {
    s.director.Publish(CycleMessageType::Result);
    // At 0.5 s the button is still off, and at 1.3 s and 1.6 s it is visible but not interactable.
    // Click adds a frame of 1/60 s, so the last try ends near 1.617 s, still before the limit.
    for (double at : {0.5, 1.3, 1.6}) {
        s.RunUntil(at);
        s.Click(nextAt);
        EXPECT_EQ(s.director.nextStageCalls, 0) << "clicked at " << at << " s";
    }
    s.RunUntil(1.75);
    s.Click(nextAt);
    EXPECT_EQ(s.director.nextStageCalls, 1);
    EXPECT_EQ(s.director.published.back(), CycleMessageType::Ready);
}

TEST_F(ResultWorld, ReadyDuringTheEntranceHidesThePanelButTheSequenceRunsOn) {
    s.director.Publish(CycleMessageType::Result);
    s.RunUntil(0.5);
    s.director.Publish(CycleMessageType::Ready);
    EXPECT_FALSE(s.IsShown("ResultPanel"));
    s.RunUntil(2.0);
    EXPECT_FALSE(s.IsShown("ResultPanel")) << "the panel is shown only at the start of the sequence";
    // The parent panel is hidden, so only the button's own flag can show that the sequence reached
    // it.
    EXPECT_TRUE(next.IsActiveSelf());
    EXPECT_TRUE(nextButton.IsInteractable());
    EXPECT_NEAR(next.GetLocalScale().x, 1, 1e-4);
}

// The home positions must be read after the world is loaded and before Fail is published, since
// showing the panel moves both the text and the button.
struct FailWorld : ::testing::Test {
    ScreensTestWorld s;
    RectTransform& failText = s.Get<RectTransform>("FailPanel/FailText");
    RectTransform& retry = s.Get<RectTransform>("FailPanel/RetryButton");
    engine::Image& background = s.Get<engine::Image>("FailPanel/Background");
    // The designed layout, read from the scene before the panel ever shows.
    glm::vec2 textHome = failText.anchoredPosition;
    glm::vec2 retryHome = retry.anchoredPosition;
};

TEST(FailPanelOnATallScreen, TextStartsWhollyAboveTheTopAndStillLandsAtHome) {
    // 9:19.5: the canvas is taller than the reference, so 700 above would leave the text half on screen.
    ScreensTestWorld s(true, 540, 1170);
    auto& failText = s.Get<RectTransform>("FailPanel/FailText");
    glm::vec2 home = failText.anchoredPosition;
    // The second showing starts after a complete first one, so an offset that was added again to a
    // moved position would miss home. Run comes between the two to hide the panel.
    for (int showing = 0; showing < 2; ++showing) {
        s.director.Publish(CycleMessageType::Run);
        s.director.Publish(CycleMessageType::Fail);
        // The clock has already passed 2 s at the second showing, so the waits are counted from
        // here.
        double t0 = s.world.GetTime().GetTime();
        EXPECT_GE(failText.GetWorldCorners()[0].y, 1170.0f) << "showing " << showing;
        EXPECT_GT(failText.anchoredPosition.y, home.y + 700);
        s.RunUntil(t0 + 0.95);
        EXPECT_GE(failText.GetWorldCorners()[0].y, 1170.0f) << "still off-screen while it waits";
        s.RunUntil(t0 + 2.1);
        EXPECT_NEAR(failText.anchoredPosition.y, home.y, 1e-3);
    }
}

TEST_F(FailWorld, EntranceDropsTheTextThenRaisesTheButton) {
    s.director.Publish(CycleMessageType::Run);
    s.director.Publish(CycleMessageType::Fail);
    EXPECT_FALSE(s.IsShown("RunPanel"));
    EXPECT_TRUE(s.IsShown("FailPanel"));
    // The text starts 700 units above its home and the button 700 below, both set at once by the
    // message.
    EXPECT_EQ(failText.anchoredPosition, textHome + glm::vec2(0, 700));
    EXPECT_EQ(retry.anchoredPosition, retryHome - glm::vec2(0, 700));
    EXPECT_EQ(background.color, glm::vec4(0));

    s.RunUntil(0.95);
    EXPECT_FLOAT_EQ(failText.anchoredPosition.y, textHome.y + 700) << "the text waits 1 s";
    // A linear fade to half opacity over one second would stand at 0.475 here. The wide tolerance
    // leaves room for an eased curve.
    EXPECT_NEAR(background.color.w, 0.5f * 0.95f, 0.2f);
    s.RunUntil(1.05);
    EXPECT_LT(failText.anchoredPosition.y, textHome.y + 700);
    EXPECT_EQ(background.color, glm::vec4(0, 0, 0, 0.5f));
    s.RunUntil(1.9);
    EXPECT_FLOAT_EQ(retry.anchoredPosition.y, retryHome.y - 700) << "the button waits 2 s";
    // By 2.05 s the text has landed and the button has just left its start; by 2.55 s the button
    // has landed too.
    s.RunUntil(2.05);
    EXPECT_NEAR(failText.anchoredPosition.y, textHome.y, 1e-3);
    EXPECT_GT(retry.anchoredPosition.y, retryHome.y - 700);
    s.RunUntil(2.55);
    EXPECT_NEAR(retry.anchoredPosition.y, retryHome.y, 1e-3);
    EXPECT_EQ(failText.anchoredPosition.x, textHome.x);

    // The centre is looked up only now, because the button has moved since the panel was shown.
    s.Click(s.CentreOf("FailPanel/RetryButton"));
    EXPECT_EQ(s.director.retryStageCalls, 1);
    EXPECT_EQ(s.director.published.back(), CycleMessageType::Ready);
    EXPECT_FALSE(s.IsShown("FailPanel"));
}

TEST_F(FailWorld, HidingStopsTheMovesWhereTheyStandAndTheNextShowingReplays) {
    s.director.Publish(CycleMessageType::Fail);
    // The drop runs from about 1 s to 2 s, so this stops it midway. The two assertions below make
    // sure the text is neither still waiting nor already home.
    s.RunUntil(1.5);
    float midDrop = failText.anchoredPosition.y;
    ASSERT_LT(midDrop, textHome.y + 700);
    ASSERT_GT(std::abs(midDrop - textHome.y), 1.0f);
    s.director.Publish(CycleMessageType::Ready);
    // Left alone, both moves would have ended by about 2.5 s, so a move that survived the hiding
    // would show by now.
    s.RunUntil(3.0);
    EXPECT_EQ(failText.anchoredPosition.y, midDrop);
    EXPECT_EQ(retry.anchoredPosition.y, retryHome.y - 700) << "the button's move was killed before it began";

    s.director.Publish(CycleMessageType::Fail);
    // The start is measured from the designed home and not from where the text was stopped, so an
    // interrupted drop does not shift the next one.
    EXPECT_EQ(failText.anchoredPosition, textHome + glm::vec2(0, 700));
    EXPECT_EQ(retry.anchoredPosition, retryHome - glm::vec2(0, 700));
    // The second showing began at 3.0 s, and its whole entrance takes about 2.5 s.
    s.RunUntil(5.55);
    EXPECT_NEAR(failText.anchoredPosition.y, textHome.y, 1e-3);
    EXPECT_NEAR(retry.anchoredPosition.y, retryHome.y, 1e-3);
}

TEST_F(FailWorld, HidingLeavesTheBackgroundFadeRunning) {
    s.director.Publish(CycleMessageType::Fail);
    s.RunUntil(0.5);
    s.director.Publish(CycleMessageType::Ready);
    // The fade would end at about 1 s. Reaching full strength here shows that, unlike the moves,
    // it was not stopped by the hiding at 0.5 s.
    s.RunUntil(1.1);
    EXPECT_EQ(background.color, glm::vec4(0, 0, 0, 0.5f));
}

}  // namespace
