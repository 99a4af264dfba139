/*
 * Feeds ActorService from its two sources, a real LevelService and a real GameStateDirector, and
 * records what it publishes for the crowd. The fixture subscribes to six of its streams and
 * appends a word to one shared list for each message, so a test can compare both content and
 * order. No views are involved, and a published level or state is expected in the list as soon as
 * the call returns. The world is there for its nodes and for the task scheduler the director uses.
 */
#include "game/actors/ActorService.h"
#include "game/directors/GameStateDirector.h"
#include "game/levels/LevelService.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

// Declaration order matters: the director takes the world's tasks, the level service takes the
// director, and the service takes both. Destruction runs the other way round.
struct ActorServiceTest : ::testing::Test {
    engine::World world;
    GameStateDirector director{world.GetTasks()};
    LevelService levels{director};
    ActorService service{levels, director};
    LevelHorizontalInfo horizontal{{-3, 0, 5}, {3, 0, 5}};
    engine::Node& start = world.CreateNode("PlayerStart");
    std::vector<std::string> heard;
    // Last member, so the subscriptions go before the list they write to and the service they
    // listen to.
    engine::rx::SubscriptionBag bag;

    void SetUp() override {
        service.InitializeDoppel()
            .Subscribe([this](const InitializeDoppelInfo&) { heard.push_back("doppel"); })
            .AddTo(bag);
        service.InitializeShadow()
            .Subscribe([this](const InitializeShadowInfo&) { heard.push_back("shadow"); })
            .AddTo(bag);
        service.InitializeMate().Subscribe([this](const InitializeMateInfo&) { heard.push_back("mate"); }).AddTo(bag);
        // Subscribed before ClearShadow, which is why the expected lists name clearDoppel first.
        service.ClearDoppel().Subscribe([this](const engine::rx::Unit&) { heard.push_back("clearDoppel"); }).AddTo(bag);
        service.ClearShadow().Subscribe([this](const engine::rx::Unit&) { heard.push_back("clearShadow"); }).AddTo(bag);
        service.ToRagdollAllDoppel().Subscribe([this](const engine::rx::Unit&) { heard.push_back("fail"); }).AddTo(bag);
    }

    // Gives each marker a node of its own, left at its default position since only identity and
    // number matter here. A count of 0 gives an empty list.
    template <class M>
    std::vector<engine::Ref<M>> Markers(int count) {
        std::vector<engine::Ref<M>> out;
        for (int i = 0; i < count; ++i) out.emplace_back(&world.CreateNode("Marker").AddComponent<M>());
        return out;
    }
};

TEST_F(ActorServiceTest, ALevelBecomesTheThreeRecordsInOrderWithOneSlotPerMate) {
    auto mates = Markers<MateMarker>(3);
    auto shadows = Markers<ShadowMarker>(2);
    std::vector<InitializeDoppelInfo> doppels;
    std::vector<InitializeShadowInfo> shadowInfos;
    std::vector<InitializeMateInfo> mateInfos;
    // The handles stay in local variables so that the subscriptions last until the test ends.
    auto a = service.InitializeDoppel().Subscribe([&](const InitializeDoppelInfo& i) { doppels.push_back(i); });
    auto b = service.InitializeShadow().Subscribe([&](const InitializeShadowInfo& i) { shadowInfos.push_back(i); });
    auto c = service.InitializeMate().Subscribe([&](const InitializeMateInfo& i) { mateInfos.push_back(i); });

    // The numbers differ on purpose: level index 4, three mates and two shadows, so a slot count
    // of 3 can only have come from the mates.
    levels.CompleteCreateLevel(LevelCreatedInfo(4, &start, mates, shadows, horizontal));

    EXPECT_EQ(heard, (std::vector<std::string>{"doppel", "shadow", "mate"}));
    ASSERT_EQ(doppels.size(), 1u);
    EXPECT_EQ(doppels[0].MaxDoppelCount(), 3);
    EXPECT_EQ(doppels[0].PlayerStartTransform(), &start);
    EXPECT_EQ(doppels[0].LevelHorizontal(), horizontal);
    ASSERT_EQ(shadowInfos.size(), 1u);
    // Compares references to the same marker components, not look-alikes.
    EXPECT_EQ(shadowInfos[0].ShadowMarkers(), shadows);
    EXPECT_EQ(shadowInfos[0].LevelHorizontal(), horizontal);
    ASSERT_EQ(mateInfos.size(), 1u);
    EXPECT_EQ(mateInfos[0].MateMarkers(), mates);
    EXPECT_EQ(mateInfos[0].LevelHorizontal(), horizontal);
}

TEST_F(ActorServiceTest, ALevelWithoutMatesHasNoSlotsAndNoMates) {
    // An optional tells a record published with nothing in it from no record at all, which is the
    // difference this test is about.
    std::optional<InitializeDoppelInfo> doppel;
    std::optional<InitializeMateInfo> mate;
    auto a = service.InitializeDoppel().Subscribe([&](const InitializeDoppelInfo& i) { doppel = i; });
    auto b = service.InitializeMate().Subscribe([&](const InitializeMateInfo& i) { mate = i; });
    levels.CompleteCreateLevel(LevelCreatedInfo(0, &start, {}, Markers<ShadowMarker>(1), horizontal));
    ASSERT_TRUE(doppel && mate);
    EXPECT_EQ(doppel->MaxDoppelCount(), 0);
    EXPECT_TRUE(mate->MateMarkers().empty());
}

// One director call and the complete list it must produce; an empty list means the crowd hears
// nothing.
struct CycleCase {
    const char* name;
    std::function<void(GameStateDirector&)> publish;
    std::vector<std::string> expected;
};

class ActorServiceCycleTest : public ActorServiceTest, public ::testing::WithParamInterface<CycleCase> {};

TEST_P(ActorServiceCycleTest, OnlyReadyAndFailReachTheCrowd) {
    GetParam().publish(director);
    EXPECT_EQ(heard, GetParam().expected);
}

// Retry is expected to give the same two clears as Ready. The last argument turns each case name
// into part of the test name, so names must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cycles, ActorServiceCycleTest,
    ::testing::Values(
        // ClearDoppel and ClearShadow are one stream: each subscriber hears one clear.
        CycleCase{"Ready", [](GameStateDirector& d) { d.Ready(); }, {"clearDoppel", "clearShadow"}},
        CycleCase{"Retry", [](GameStateDirector& d) { d.RetryStage(); }, {"clearDoppel", "clearShadow"}},
        CycleCase{"Run", [](GameStateDirector& d) { d.StartRun(); }, {}},
        CycleCase{"Finish", [](GameStateDirector& d) { d.FinishStage(std::make_shared<FinishMessage>()); }, {}},
        CycleCase{"Fail", [](GameStateDirector& d) { d.FailStage(std::make_shared<FailMessage>()); }, {"fail"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ActorServiceTest, FinishAndResultPublishNothing) {
    director.FinishStage(std::make_shared<FinishMessage>());
    // The director's delayed work runs on this world's tasks, so stepping the world is what lets
    // it happen: 70 frames of 1/60 s are about 1.17 s, just past the one second.
    for (int i = 0; i < 70; ++i) world.Step(1 / 60.0f);  // the Result a second later
    EXPECT_TRUE(heard.empty());
}

TEST_F(ActorServiceTest, DisposedServiceHearsNoMore) {
    service.Dispose();
    // Tries both sources after disposal: two director states that otherwise reach the list, then a
    // level.
    director.Ready();
    director.FailStage(std::make_shared<FailMessage>());
    levels.CompleteCreateLevel(LevelCreatedInfo(0, &start, {}, {}, horizontal));
    EXPECT_TRUE(heard.empty());
}

}  // namespace
