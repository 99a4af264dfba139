/*
 * Checks how the composition root wires the game: which dev director the development flag selects,
 * that singletons are shared, which registrations are made in which order, and that services end
 * with their scene. Three of the tests boot the built content through a Runner and reach the
 * container through the GameLifetimeScope component found in the world. The registration test
 * boots nothing: it runs Configure on an empty world and reads the builder's list. The development
 * override is static state, so it is set before a boot and put back after it.
 */
#include "app/runner/Runner.h"
#include "game/GameLifetimeScope.h"
#include "game/GameSession.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"
#include "game/levels/LevelService.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

// The real scene's composition root, configured as a development build or not.
struct Scene {
    // The override has to be set before the Runner exists: the container is already usable when
    // this constructor returns, so a later change would not alter its registrations. The tests
    // pass 1 for a development build and 0 for the other.
    explicit Scene(int development) {
        GameLifetimeScope::SetDevelopmentOverride(development);
        app::RunOptions o;
        o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
        runner = std::make_unique<app::Runner>(o, nullptr);
        session = &runner->GetSession();
    }
    // Puts back -1, neither of the values forced here, so that one test's choice does not leak
    // into the next boot. This body runs before the members are destroyed, so the runner is torn
    // down with the override already reset.
    ~Scene() { GameLifetimeScope::SetDevelopmentOverride(-1); }
    engine::di::Container& Container() {
        // The scene must contain a GameLifetimeScope. The reference is good only while the runner
        // lives, so do not keep it beyond the Scene.
        return *session->GetWorld().FindComponent<GameLifetimeScope>(true)->GetContainer();
    }
    // Declared ahead of the runner, so it is constructed first and destroyed last, and is in place
    // through both boot and teardown.
    engine::LogCapture log;
    std::unique_ptr<app::Runner> runner;
    // Borrowed from the runner, which owns the session.
    GameSession* session = nullptr;
};

TEST(GameLifetimeScope, DevelopmentFlagChoosesTheDevDirector) {
    for (bool dev : {true, false}) {
        // A new boot for each flag value; the previous scene is gone, and its override reset,
        // before the next one is built.
        Scene scene(dev ? 1 : 0);
        auto& d = scene.Container().Resolve<IDevDirector>();
        // The cast gives null for any other implementation, so the comparison checks both
        // directions: the concrete class with the flag, something else without it.
        EXPECT_EQ(dynamic_cast<ConcreteDevDirector*>(&d) != nullptr, dev);
        int heard = 0;
        bool completed = false;
        auto s = d.OnCameraChange().Subscribe([&](auto&) { ++heard; }, [&] { completed = true; });
        d.CameraChange().OnNext({});
        d.CameraChange().OnNext({});
        // Both OnNext calls are made in either build; without the flag they must reach nobody,
        // hence 0 and not 2.
        EXPECT_EQ(heard, dev ? 2 : 0);
        EXPECT_EQ(completed, !dev) << "the empty director's stream completes at once";
    }
}

TEST(GameLifetimeScope, SharesEachSingleton) {
    Scene scene(1);
    auto& c = scene.Container();
    auto& director = c.Resolve<IGameStateDirector>();
    EXPECT_EQ(&director, &c.Resolve<IGameStateDirector>());
    // Counted by concrete type: two lookups here and whatever the scene resolved while booting
    // still add up to one construction.
    EXPECT_EQ(c.GetCreatedCount(typeid(GameStateDirector)), 1);
    // The level service, the starter and the panels got the same director: the starter's Ready reaches them.
    std::vector<int> indices;
    // Skipping the value replayed on subscribing leaves only changes made from here on, so the 0
    // expected below is a real announcement and not the initial state.
    auto s = c.Resolve<ILevelService>().LevelIndex().SkipLatestValueOnSubscribe().Subscribe(
        [&](const int& i) { indices.push_back(i); });
    // The argument grows with the loop, one, two, then three steps, rather than repeating a
    // constant step.
    for (int i = 1; i <= 3; ++i) scene.runner->Tick(i * app::Runner::kStep);
    // Exactly one entry: a second announcement during the three ticks would fail as well as a
    // missing one.
    EXPECT_EQ(indices, (std::vector<int>{0}));
}

TEST(GameLifetimeScope, MakesAllRegistrationsInTheGamesOrderKindByKind) {
    using K = engine::di::RegistrationKind;
    // Compared by position, so a new registration must be added here at the place where Configure
    // makes it, with its kind.
    const std::pair<const char*, K> table[] = {{"ActorPresenter", K::EntryPoint},
                                               {"ActorService", K::Singleton},
                                               {"MatePresenter", K::EntryPoint},
                                               {"MateView", K::SceneComponent},
                                               {"PlayerPresenter", K::EntryPoint},
                                               {"PlayerPool", K::SceneComponent},
                                               {"PlayerService", K::Singleton},
                                               {"DoppelPresenter", K::EntryPoint},
                                               {"DoppelPool", K::SceneComponent},
                                               {"ShadowPresenter", K::EntryPoint},
                                               {"ShadowView", K::SceneComponent},
                                               {"VirtualCameraSwitcher", K::SceneComponent},
                                               {"VirtualCameraTargets", K::SceneComponent},
                                               {"InputDirector", K::Singleton},
                                               {"GameStateDirector", K::Singleton},
                                               {"GameStarter", K::SceneComponent},
                                               {"ConcreteDevDirector", K::Singleton},
                                               {"WorldEffectController", K::Singleton},
                                               {"WorldEffect", K::SceneComponent},
                                               {"FinishFireworks", K::SceneComponent},
                                               {"EventAnswers", K::SceneComponent},
                                               {"PopWordLayer", K::SceneComponent},
                                               {"GameStatePanelPresenter", K::EntryPoint},
                                               {"ReadyPanel", K::SceneComponent},
                                               {"RunPanel", K::SceneComponent},
                                               {"RunProgress", K::SceneComponent},
                                               {"FinishPanel", K::SceneComponent},
                                               {"ResultPanel", K::SceneComponent},
                                               {"FailPanel", K::SceneComponent},
                                               {"DevPanel", K::SceneComponent},
                                               {"FullScreenButtons", K::SceneComponent},
                                               {"TouchPanel", K::SceneComponent},
                                               {"LevelService", K::Singleton},
                                               {"LevelPresenter", K::EntryPoint},
                                               {"LevelPool", K::SceneComponent},
                                               {"BodyPanelPool", K::SceneComponent}};
    for (bool dev : {true, false}) {
        // Nothing is put into this world: listing the scene components does not need them to be
        // present, as the container is never built.
        engine::World world;
        engine::di::ContainerBuilder builder(world);
        GameLifetimeScope::Configure(builder, dev);
        auto regs = builder.GetRegistrations();
        // Must stop the test on a mismatch, since the loop below indexes the table by the
        // builder's count.
        ASSERT_EQ(regs.size(), std::size(table));
        for (size_t i = 0; i < regs.size(); ++i) {
            std::string expected = std::string("poseway::") + table[i].first;
            // The flag swaps the class in this one row; its position and its Singleton kind stay
            // the same.
            if (!dev && expected == "poseway::ConcreteDevDirector") expected = "poseway::EmptyDevDirector";
            EXPECT_EQ(regs[i].first, expected) << "registration " << i + 1;
            EXPECT_EQ(regs[i].second, table[i].second) << "registration " << i + 1 << " " << expected;
        }
    }
}

TEST(GameLifetimeScope, DisposesServicesWithTheScene) {
    auto scene = std::make_unique<Scene>(0);
    // A copy held outside the scene, so that it can still be asked after the service that issued
    // it is gone.
    auto token = scene->Container().Resolve<ILevelService>().CancellationToken();
    EXPECT_FALSE(token.IsCancellationRequested());
    scene.reset();
    EXPECT_TRUE(token.IsCancellationRequested());
}

}  // namespace
