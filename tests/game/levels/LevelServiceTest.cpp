/*
 * Drives LevelService through a real GameStateDirector and records what it announces. Ready, next
 * and retry calls on the director become level indices, run and finish turn scrolling on and off,
 * and completed builds reach whoever has subscribed. The fixture subscribes up front, so most
 * checks compare a recorded list with the expected one.
 */
#include "game/directors/GameStateDirector.h"
#include "game/levels/LevelService.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

struct LevelServiceTest : ::testing::Test {
    engine::World world;
    GameStateDirector director{world.GetTasks()};
    // Stands before service so that a line logged by its constructor would be caught.
    engine::LogCapture log;
    LevelService service{director};
    std::vector<int> announced;
    std::vector<bool> scroll;
    engine::rx::Subscription a =
        service.LevelIndex().SkipLatestValueOnSubscribe().Subscribe([this](const int& i) { announced.push_back(i); });
    // Receives the current value at once, so the list starts with false before a test does
    // anything.
    engine::rx::Subscription b = service.IsScroll().Subscribe([this](const bool& s) { scroll.push_back(s); });
};

TEST_F(LevelServiceTest, FirstNextAndRetryIndices) {
    EXPECT_TRUE(log.Lines().empty()) << "nothing is logged at construction";
    director.Ready();
    director.Ready();
    // A retry keeps the index at 1 and still announces it, though the value has not changed.
    director.RetryStage();
    director.NextStage();
    EXPECT_EQ(announced, (std::vector<int>{0, 1, 1, 2}));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Ready", "LevelIndex 0", "Ready", "LevelIndex 1", "Ready",
                                                     "LevelIndex 1", "Ready", "LevelIndex 2"}));
}

TEST_F(LevelServiceTest, FirstReadyIgnoresRetryFlag) {
    director.RetryStage();
    director.NextStage();
    EXPECT_EQ(announced, (std::vector<int>{0, 1}));
}

TEST_F(LevelServiceTest, ScrollFollowsRunAndNotifiesOnChangeOnly) {
    director.Ready();
    director.StartRun();
    director.StartRun();
    director.FinishStage(std::make_shared<FinishMessage>());
    // About 1.17 s, enough to carry the cycle on to the next state; scrolling is already off, so
    // nothing more is notified.
    for (int i = 0; i < 70; ++i) world.Step(1 / 60.0f);  // Result
    EXPECT_EQ(scroll, (std::vector<bool>{false, true, false}));
}

TEST_F(LevelServiceTest, LevelCreatedReachesOnlyLaterSubscribersOnceEach) {
    auto& n1 = world.CreateNode("a");
    auto& n2 = world.CreateNode("b");
    service.CompleteCreateLevel(LevelCreatedInfo(0, &n1, {}, {}, {}));
    int heard = 0;
    auto s = service.OnLevelCreated().Subscribe([&](const LevelCreatedInfo& info) {
        ++heard;
        EXPECT_EQ(info.PlayerStartTransform(), &n2);
    });
    service.CompleteCreateLevel(LevelCreatedInfo(0, &n2, {}, {}, {}));
    service.CompleteCreateLevel(LevelCreatedInfo(0, &n2, {}, {}, {}));  // same record: no announcement
    EXPECT_EQ(heard, 1);
    // The build before the subscription and the first one with n2 are logged; the repeated record
    // is not.
    EXPECT_EQ(log.Count("LevelCreated"), 2);
}

TEST_F(LevelServiceTest, DisposeStopsCycleHandlingAndCancelsBuilds) {
    // Taken before Dispose, to show that a token already handed out is cancelled too.
    auto token = service.CancellationToken();
    director.Ready();
    service.Dispose();
    EXPECT_TRUE(token.IsCancellationRequested());
    director.NextStage();
    director.StartRun();
    EXPECT_EQ(announced, (std::vector<int>{0}));
    EXPECT_EQ(service.IsScroll().Value(), false);
}

}  // namespace
