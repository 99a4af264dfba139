/*
 * Lists which class answers for each interface of the game scene and what each one is given, then
 * builds a container from the list. Awake starts a builder on the world, adds the task scheduler,
 * picks the kind of build and runs Configure, which begins with ConfigureActors. Plain classes
 * name their dependencies as template arguments, while scene components that need any get them
 * through a Construct call in a lambda. The finished container is held by the component until
 * OnDestroy.
 */
#include "game/GameLifetimeScope.h"

#include "game/actors/ActorPresenter.h"
#include "game/actors/ActorService.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPresenter.h"
#include "game/actors/mate/MatePresenter.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/player/PlayerService.h"
#include "game/actors/shadow/ShadowPresenter.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/cameras/VirtualCameraSwitcher.h"
#include "game/cameras/VirtualCameraTargets.h"
#include "game/directors/GameStarter.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/InputDirector.h"
#include "game/directors/dev/DevDirectors.h"
#include "game/directors/dev/DevPanel.h"
#include "game/effects/EventAnswers.h"
#include "game/effects/FinishFireworks.h"
#include "game/effects/WorldEffect.h"
#include "game/effects/WorldEffectController.h"
#include "game/gamestatepanels/FailPanel.h"
#include "game/gamestatepanels/FinishPanel.h"
#include "game/gamestatepanels/GameStatePanelPresenter.h"
#include "game/gamestatepanels/ReadyPanel.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/gamestatepanels/RunPanel.h"
#include "game/gamestatepanels/RunProgress.h"
#include "game/inputpanels/FullScreenButtons.h"
#include "game/inputpanels/TouchPanel.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPresenter.h"
#include "game/levels/LevelService.h"
#include "game/levels/bodypanels/BodyPanels.h"
#include "game/machines/ui/PopWordLayer.h"

#include "engine/scene/World.h"

namespace poseway {

using engine::di::Container;
using engine::di::ContainerBuilder;

void GameLifetimeScope::ConfigureActors(ContainerBuilder& builder) {
    // The types after the class repeat its constructor's parameters in order, so a change to one
    // needs the same change to the other. A line may name a type registered further down, as here
    // with PlayerPool, because Build runs after the whole list.
    builder.RegisterEntryPoint<ActorPresenter, PlayerPool, DoppelPool, MateView, ShadowView, VirtualCameraTargets>();
    // Registered under the interface, which is what the mate, follower and shadow presenters below
    // ask for.
    builder.Register<ActorService, ILevelService, IGameStateDirector>().As<IActorService>();
    builder.RegisterEntryPoint<MatePresenter, MateView, IActorService>();
    builder.RegisterComponentInHierarchy<MateView>();
    builder.RegisterEntryPoint<PlayerPresenter, IPlayerService, PlayerPool>();
    builder.RegisterComponentInHierarchy<PlayerPool>();
    builder.Register<PlayerService, IGameStateDirector, ILevelService, IInputDirector>().As<IPlayerService>();
    builder.RegisterEntryPoint<DoppelPresenter, IActorService, DoppelPool>();
    builder.RegisterComponentInHierarchy<DoppelPool>();
    builder.RegisterEntryPoint<ShadowPresenter, IActorService, ShadowView>();
    builder.RegisterComponentInHierarchy<ShadowView>();
}

void GameLifetimeScope::Configure(ContainerBuilder& builder, bool isDevelopmentBuild) {
    ConfigureActors(builder);
    // The scene makes this component, so its dependencies can't come through a constructor; the
    // lambda resolves them and hands them over.
    builder.RegisterComponentInHierarchy<VirtualCameraSwitcher>([](VirtualCameraSwitcher& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IDevDirector>());
    });
    builder.RegisterComponentInHierarchy<VirtualCameraTargets>([](VirtualCameraTargets& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IPlayerService>());
    });
    builder.Register<InputDirector>().As<IInputDirector>();
    // The task scheduler isn't in this list: Awake registers it on the builder first, and any
    // other caller of Configure has to supply it too.
    builder.Register<GameStateDirector, engine::TaskScheduler>().As<IGameStateDirector>();
    builder.RegisterComponentInHierarchy<GameStarter>(
        [](GameStarter& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>()); });
    // Both branches must register IDevDirector, since VirtualCameraSwitcher and DevPanel resolve
    // it in either kind of build.
    if (isDevelopmentBuild)
        builder.Register<ConcreteDevDirector>().As<IDevDirector>();
    else
        builder.Register<EmptyDevDirector>().As<IDevDirector>();
    builder.Register<WorldEffectController, WorldEffect>().As<IWorldEffectController>();
    builder.RegisterComponentInHierarchy<WorldEffect>();
    builder.RegisterComponentInHierarchy<FinishFireworks>([](FinishFireworks& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IWorldEffectController>());
    });
    // Takes the WorldEffect component itself, where FinishFireworks goes through the controller's
    // interface.
    builder.RegisterComponentInHierarchy<EventAnswers>([](EventAnswers& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<PlayerPool>(), r.Resolve<DoppelPool>(),
                    r.Resolve<WorldEffect>(), r.Resolve<PopWordLayer>());
    });
    builder.RegisterComponentInHierarchy<PopWordLayer>();
    // Each of the five panels named here also needs its own registration below. RunProgress isn't
    // among them and gets its dependencies through its own Construct.
    builder.RegisterEntryPoint<GameStatePanelPresenter, IGameStateDirector, ILevelService, ReadyPanel, RunPanel,
                               FinishPanel, ResultPanel, FailPanel>();
    builder.RegisterComponentInHierarchy<ReadyPanel>();
    builder.RegisterComponentInHierarchy<RunPanel>();
    builder.RegisterComponentInHierarchy<RunProgress>([](RunProgress& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<PlayerPool>(), r.Resolve<DoppelPool>());
    });
    builder.RegisterComponentInHierarchy<FinishPanel>();
    builder.RegisterComponentInHierarchy<ResultPanel>();
    builder.RegisterComponentInHierarchy<FailPanel>();
    builder.RegisterComponentInHierarchy<DevPanel>(
        [](DevPanel& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IDevDirector>()); });
    builder.RegisterComponentInHierarchy<FullScreenButtons>([](FullScreenButtons& c, Container& r) {
        c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<ILevelService>());
    });
    builder.RegisterComponentInHierarchy<TouchPanel>(
        [](TouchPanel& c, Container& r) { c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IInputDirector>()); });
    // Dependencies run one way: the state director needs only the scheduler, the level service
    // needs the director, and the actor and player services need both. Making the director ask for
    // one of these services would close a circle.
    builder.Register<LevelService, IGameStateDirector>().As<ILevelService>();
    builder.RegisterEntryPoint<LevelPresenter, ILevelService, LevelPool, BodyPanelPool, PlayerPool>();
    builder.RegisterComponentInHierarchy<LevelPool>();
    builder.RegisterComponentInHierarchy<BodyPanelPool>();
}

// The flag is static, so it outlives this component and holds for later scenes until it is set
// again; a negative value gives the choice back to the build.
void GameLifetimeScope::SetDevelopmentOverride(int flag) { _developmentOverride = flag; }

void GameLifetimeScope::Awake() {
    ContainerBuilder builder(GetWorld());
    builder.RegisterInstance(GetWorld().GetTasks());
    // An override of -1 leaves kDevelopmentBuild to decide, 0 forces a release list and 1 a
    // development one.
    bool dev = _developmentOverride >= 0 ? _developmentOverride != 0 : kDevelopmentBuild;
    Configure(builder, dev);
    // GetContainer returns null until this assignment, so GameSession::Resolve works only after
    // it.
    _container = builder.Build();
}

// From here GetContainer returns null again, and references resolved from the container must not
// be relied on.
void GameLifetimeScope::OnDestroy() { _container.reset(); }

}  // namespace poseway
