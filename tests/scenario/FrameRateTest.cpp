// The game plays the same whatever the display's rate: the frame driver runs
// fixed steps, so recorded drags end a stage alike at 60 and 120 Hz, and a
// frame of many seconds drops time instead of jumping past walls.
#include "tests/scenario/SceneFixture.h"

#include "app/runner/Runner.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/StageRecorder.h"
#include "game/inputpanels/FullScreenButtons.h"

#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using app::PlatformEvent;
using app::PlatformEventType;

struct TimedEvent {
    double time;
    PlatformEvent event;
};

// One finger.
PlatformEvent Pointer(PlatformEventType type, glm::vec2 at) { return PointerEvent(type, 1, at); }

// A finger on a 90 Hz touch screen: taps start, then weaves left and right until it lets go.
std::vector<TimedEvent> RecordedDrags(glm::vec2 startButton) {
    std::vector<TimedEvent> out;
    out.push_back({0.503, Pointer(PlatformEventType::PointerDown, startButton)});
    out.push_back({0.561, Pointer(PlatformEventType::PointerUp, startButton)});
    glm::vec2 p{540, 700};
    out.push_back({1.004, Pointer(PlatformEventType::PointerDown, p)});
    for (double t = 1.004 + 1.0 / 90; t < 40; t += 1.0 / 90) {
        p.x = 540 + 420 * static_cast<float>(std::sin((t - 1.004) * 2.1));
        p.y = 700 + 30 * static_cast<float>(std::sin(t * 5.0));
        out.push_back({t, Pointer(PlatformEventType::PointerMove, p)});
    }
    out.push_back({40, Pointer(PlatformEventType::PointerUp, p)});
    return out;
}

struct Outcome {
    poseway::StageRecord stage;
    float playerX = 0;
};

glm::vec2 StartButtonCentre() {
    engine::LogCapture quiet;
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    app::Runner runner(o, nullptr);
    for (int i = 0; i < 3; ++i) runner.Tick(i * app::Runner::kStep);
    auto* buttons = runner.GetSession().GetWorld().FindComponent<poseway::FullScreenButtons>(true);
    auto c = buttons->runStartButton->GetNode().GetComponent<engine::RectTransform>()->GetWorldCorners();
    return (c[0] + c[2]) * 0.5f;
}

float PlayerX(app::Runner& runner) {
    auto* player = runner.GetSession().GetWorld().FindComponent<poseway::PlayerPool>(true)->GetPlayer();
    return player ? player->Move().Transform().GetPosition().x : NAN;
}

// Plays the first stage on a display of `hz`, feeding `events` as they fall due; a frame
// listed in `stalls` (by index) lasts `stallSeconds` instead.
Outcome Play(double hz, const std::vector<TimedEvent>& events, const std::string& autoplay = "",
             std::vector<long long> stalls = {}, double stallSeconds = 0) {
    engine::LogCapture quiet;
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.autoplay = autoplay;
    app::Runner runner(o, nullptr);
    size_t next = 0;
    // Both displays start their clocks at 0, so that a step covers the same span of time on each.
    double stalled = 0;
    for (long long frame = 0; frame < static_cast<long long>(hz * 120); ++frame) {
        for (long long s : stalls)
            if (s == frame) stalled += stallSeconds;
        double now = static_cast<double>(frame) / hz + stalled;
        while (next < events.size() && events[next].time <= now) runner.Queue(events[next++].event);
        runner.Tick(now);
        if (!runner.GetRecorder().GetStages().empty()) return {runner.GetRecorder().GetStages()[0], PlayerX(runner)};
    }
    ADD_FAILURE() << "the stage did not end at " << hz << " Hz";
    return {};
}

void ExpectSameEnd(const Outcome& a, const Outcome& b, float xTolerance) {
    EXPECT_EQ(a.stage.outcome, b.stage.outcome);
    EXPECT_EQ(a.stage.bodyPanelIndex, b.stage.bodyPanelIndex);
    EXPECT_EQ(a.stage.frames, b.stage.frames);
    EXPECT_EQ(a.stage.matesWon, b.stage.matesWon);
    EXPECT_NEAR(a.playerX, b.playerX, xTolerance);
}

TEST(FrameRate, RecordedDragsEndTheStageAlikeAt60And120Hz) {
    auto drags = RecordedDrags(StartButtonCentre());
    Outcome at60 = Play(60, drags);
    Outcome at120 = Play(120, drags);
    Outcome at90 = Play(90, drags);
    ASSERT_FALSE(at60.stage.outcome.empty());
    // The weave must really have steered: it does not stand at the middle when it ends.
    EXPECT_GT(std::abs(at60.playerX), 0.1f);
    ExpectSameEnd(at60, at120, 1e-4f);
    ExpectSameEnd(at60, at90, 1e-4f);
}

TEST(FrameRate, ALongFrameDropsTimeAndSkipsNoWall) {
    struct Case {
        const char* autoplay;
        const char* outcome;
        int panel;
    };
    for (const Case& c : {Case{"perfect", "finish", 10}, Case{"miss", "finish", 0}}) {
        SCOPED_TRACE(c.autoplay);
        Outcome smooth = Play(60, {}, c.autoplay);
        // A 10 s stall every half second of the run, the first wall and the finish among them.
        std::vector<long long> stalls;
        for (long long f = 100; f < 1500; f += 30) stalls.push_back(f);
        Outcome stalled = Play(60, {}, c.autoplay, stalls, 10.0);
        EXPECT_EQ(smooth.stage.outcome, c.outcome);
        EXPECT_EQ(smooth.stage.bodyPanelIndex, c.panel);
        // Each stall runs a few steps and drops the rest, so the stage is the same step for step.
        ExpectSameEnd(smooth, stalled, 0);
    }
}

}  // namespace

namespace {

// The benchmarks drive a scene without the game through the same driver.
TEST(FrameRate, ASceneWithoutTheGameRunsAndRecordsNoStage) {
    engine::LogCapture quiet;
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.session.scene = "scenes/empty.json";
    app::Runner runner(o, nullptr);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(runner.Tick(i * app::Runner::kStep));
    EXPECT_TRUE(runner.GetRecorder().GetStages().empty());
    EXPECT_EQ(runner.GetSession().GetWorld().GetFrameCount(), 5);
}

}  // namespace
