#include "game/GameLifetimeScope.h"

#include "game/directors/GameStarter.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"
#include "game/levels/LevelService.h"

#include "engine/scene/World.h"

namespace poseway {

using engine::di::Container;
using engine::di::ContainerBuilder;

void GameLifetimeScope::Configure(ContainerBuilder& builder, bool isDevelopmentBuild) {
    builder.Register<GameStateDirector, engine::TaskScheduler>().As<IGameStateDirector>();
    builder.RegisterComponentInHierarchy<GameStarter>(
        [](GameStarter& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>()); });
    if (isDevelopmentBuild)
        builder.Register<ConcreteDevDirector>().As<IDevDirector>();
    else
        builder.Register<EmptyDevDirector>().As<IDevDirector>();
    builder.Register<LevelService, IGameStateDirector>().As<ILevelService>();
}

void GameLifetimeScope::Awake() {
    ContainerBuilder builder(GetWorld());
    builder.RegisterInstance(GetWorld().GetTasks());
    bool dev = _developmentOverride >= 0 ? _developmentOverride != 0 : kDevelopmentBuild;
    Configure(builder, dev);
    _container = builder.Build();
}

void GameLifetimeScope::OnDestroy() { _container.reset(); }

}  // namespace poseway
