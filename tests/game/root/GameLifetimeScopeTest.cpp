/*
 * Builds the game's container over a small world and checks what its registrations hand back:
 * which dev director the flag selects, that a singleton is created once and shared, and that
 * destroying the container cancels the level service's token. Each test declares its world before
 * its container, so the container is destroyed first.
 */
#include "game/GameLifetimeScope.h"
#include "game/directors/GameStarter.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"
#include "game/levels/LevelService.h"

#include "engine/scene/World.h"

#include <gtest/gtest.h>

using namespace poseway;

namespace {

std::unique_ptr<engine::di::Container> BuildScene(engine::World& world, bool dev) {
    // The starter is in the world before Build; the singleton test relies on its Ready once the
    // world steps.
    world.CreateNode("starter").AddComponent<GameStarter>();
    engine::di::ContainerBuilder builder(world);
    builder.RegisterInstance(world.GetTasks());
    GameLifetimeScope::Configure(builder, dev);
    return builder.Build();
}

TEST(GameLifetimeScope, DevelopmentFlagChoosesTheDevDirector) {
    for (bool dev : {true, false}) {
        engine::World world;
        auto c = BuildScene(world, dev);
        auto& d = c->Resolve<IDevDirector>();
        EXPECT_EQ(dynamic_cast<ConcreteDevDirector*>(&d) != nullptr, dev);
        int heard = 0;
        bool completed = false;
        auto s = d.OnCameraChange().Subscribe([&](auto&) { ++heard; }, [&] { completed = true; });
        // Two values are sent, so the live stream counts 2, while the empty one has already
        // completed and counts 0.
        d.CameraChange().OnNext({});
        d.CameraChange().OnNext({});
        EXPECT_EQ(heard, dev ? 2 : 0);
        EXPECT_EQ(completed, !dev) << "the empty director's stream completes at once";
    }
}

TEST(GameLifetimeScope, SingletonsAreSharedByAll) {
    engine::World world;
    auto c = BuildScene(world, true);
    auto& director = c->Resolve<IGameStateDirector>();
    EXPECT_EQ(&director, &c->Resolve<IGameStateDirector>());
    EXPECT_EQ(c->GetCreatedCount(typeid(GameStateDirector)), 1);
    // The level service and the starter got the same director: the starter's Ready reaches the service.
    auto& levels = c->Resolve<ILevelService>();
    std::vector<int> indices;
    // The current value is skipped, so indices holds only what the three steps publish: a single
    // 0.
    auto s = levels.LevelIndex().SkipLatestValueOnSubscribe().Subscribe([&](const int& i) { indices.push_back(i); });
    for (int i = 0; i < 3; ++i) world.Step(1 / 60.0f);
    EXPECT_EQ(indices, (std::vector<int>{0}));
}

TEST(GameLifetimeScope, DisposesServicesWithTheScene) {
    engine::World world;
    auto c = BuildScene(world, false);
    // The token is taken first, because after reset() there is no container left to resolve from.
    auto token = c->Resolve<ILevelService>().CancellationToken();
    c.reset();
    EXPECT_TRUE(token.IsCancellationRequested());
}

}  // namespace
