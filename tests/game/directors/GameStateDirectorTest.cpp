/*
 * Checks what a GameStateDirector sends on its cycle stream: the message for each operation, its
 * order against the log and other subscribers, and the Result that follows a Finish later.
 * Recorder keeps the messages so that whole sequences can be compared. Direct messages arrive
 * during the call, but the delayed ones run on the world's tasks and come only while a test steps
 * the world.
 */
#include "game/directors/GameStarter.h"
#include "game/directors/GameStateDirector.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

// Collects messages from the moment it is built, so it must exist before the operation under test.
// The callback captures this, so a Recorder has to stay at its address.
struct Recorder {
    std::vector<CycleMessagePtr> messages;
    engine::rx::Subscription sub;
    explicit Recorder(IGameStateDirector& d) {
        sub = d.OnChangeCycle().Subscribe([this](const CycleMessagePtr& m) { messages.push_back(m); });
    }
    std::vector<CycleMessageType> Types() const {
        std::vector<CycleMessageType> t;
        for (auto& m : messages) t.push_back(m->Type());
        return t;
    }
    // The cast to a reference throws std::bad_cast if message i is not a ReadyMessage, and i must
    // be within the list.
    bool IsRetry(size_t i) const { return dynamic_cast<const ReadyMessage&>(*messages[i]).IsRetry(); }
};

TEST(GameStateDirector, PublishesEachOperationWithItsLogLineFirst) {
    engine::World world;
    GameStateDirector director(world.GetTasks());
    engine::LogCapture log;
    std::vector<std::string> order;
    // Reads the newest log line at the moment of delivery, which proves that the line was written
    // before the message went out.
    auto sub = director.OnChangeCycle().Subscribe(
        [&](const CycleMessagePtr& m) { order.push_back("seen after " + log.Texts().back()); });
    Recorder rec(director);
    director.Ready();
    director.StartRun();
    // A repeated StartRun is not filtered out: it publishes and logs a second Run.
    director.StartRun();
    director.NextStage();
    director.RetryStage();
    using T = CycleMessageType;
    EXPECT_EQ(rec.Types(), (std::vector<T>{T::Ready, T::Run, T::Run, T::Ready, T::Ready}));
    EXPECT_FALSE(rec.IsRetry(0));
    EXPECT_FALSE(rec.IsRetry(3)) << "NextStage publishes what Ready does";
    EXPECT_TRUE(rec.IsRetry(4));
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Ready", "Run", "Run", "Ready", "Ready"}));
    EXPECT_EQ(order.front(), "seen after Ready");
}

TEST(GameStateDirector, SubscribersHearInSubscriptionOrder) {
    engine::World world;
    GameStateDirector director(world.GetTasks());
    std::string order;
    auto a = director.OnChangeCycle().Subscribe([&](auto&) { order += "a"; });
    auto b = director.OnChangeCycle().Subscribe([&](auto&) { order += "b"; });
    auto c = director.OnChangeCycle().Subscribe([&](auto&) { order += "c"; });
    director.Ready();
    EXPECT_EQ(order, "abc");
}

TEST(GameStateDirector, PassesTheGivenFailAndFinishObjects) {
    engine::World world;
    GameStateDirector director(world.GetTasks());
    Recorder rec(director);
    auto fail = std::make_shared<FailMessage>();
    auto finish = std::make_shared<FinishMessage>();
    director.FailStage(fail);
    director.FinishStage(finish);
    ASSERT_EQ(rec.messages.size(), 2u);
    // Compares addresses, not contents, since subscribers must receive the very object the caller
    // passed in.
    EXPECT_EQ(rec.messages[0].get(), fail.get());
    EXPECT_EQ(rec.messages[1].get(), finish.get());
}

TEST(GameStateDirector, ResultFollowsFinishAfterOneSecondEvenAfterRetry) {
    engine::World world;
    GameStateDirector director(world.GetTasks());
    Recorder rec(director);
    engine::LogCapture log;
    director.FinishStage(std::make_shared<FinishMessage>());
    int frames = 0;
    // Finish is already recorded, so this waits for Ready and Result. The limit of 200 frames
    // turns a missing Result into a failure, not an endless loop.
    while (rec.messages.size() < 3 && frames < 200) {
        world.Step(0.1f);
        ++frames;
        // The retry comes at 0.5 s, halfway through the wait, and must neither cancel nor restart
        // it.
        if (frames == 5) director.RetryStage();
    }
    using T = CycleMessageType;
    EXPECT_EQ(rec.Types(), (std::vector<T>{T::Finish, T::Ready, T::Result}));
    EXPECT_EQ(frames, 10) << "one second at 0.1 s a frame";
    EXPECT_EQ(log.Texts(), (std::vector<std::string>{"Finish", "Ready", "Result"}));
}

TEST(GameStateDirector, ResultWaitFollowsTheTimeScale) {
    engine::World world;
    world.GetTime().SetTimeScale(0.5f);
    GameStateDirector director(world.GetTasks());
    Recorder rec(director);
    director.FinishStage(std::make_shared<FinishMessage>());
    int frames = 0;
    while (rec.messages.size() < 2 && frames < 200) {
        world.Step(0.1f);
        ++frames;
    }
    // At half speed each 0.1 s step counts as 0.05 s, so the one-second wait takes 20 frames
    // instead of 10.
    EXPECT_EQ(frames, 20);
}

TEST(GameStarter, ReadyOnceOneFrameAfterStartAndNotWhenDestroyedFirst) {
    for (bool destroyEarly : {false, true}) {
        engine::World world;
        GameStateDirector director(world.GetTasks());
        Recorder rec(director);
        auto& node = world.CreateNode("starter");
        node.AddComponent<GameStarter>().Construct(director);
        world.Step(0.016f);  // starts here
        EXPECT_TRUE(rec.messages.empty());
        // The node goes after its start but before the frame that would send Ready, so the pending
        // call must end with it.
        if (destroyEarly) world.DestroyImmediate(node);
        world.Step(0.016f);
        // A further frame shows that Ready is sent once and not on each frame.
        world.Step(0.016f);
        EXPECT_EQ(rec.messages.size(), destroyEarly ? 0u : 1u) << "destroyed early: " << destroyEarly;
        if (!destroyEarly) {
            EXPECT_FALSE(rec.IsRetry(0));
        }
    }
}

}  // namespace
