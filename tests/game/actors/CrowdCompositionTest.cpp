/*
 * Takes the crowd's registrations from GameLifetimeScope::ConfigureActors and runs them over a
 * small hand-built scene. The tests act only at the edges: they publish states on the director and
 * announce levels on the level service, then look at what the pools and views hold. Whatever lies
 * between has to be connected by the container. The scene components must exist before the
 * container is built, and the container is released before the world is torn down.
 */
#include "tests/game/actors/CrowdTestWorld.h"

#include "game/GameLifetimeScope.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/doppel/DoppelTransformStrategy.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/player/PlayerService.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/cameras/VirtualCameraTargets.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/InputDirector.h"
#include "game/levels/LevelService.h"

using namespace crowd_test;

namespace {

using engine::di::Container;

// The actors' registrations, taken from the composition root, over a scene that has the crowd's views.
class CrowdCompositionTest : public CrowdContentFixture {
protected:
    void SetUp() override {
        CrowdContentFixture::SetUp();
        auto& scene = world.CreateNode("Scene");
        world.BeginBatch();
        // Left without a prefab, as no test here creates a player.
        scene.AddComponent<PlayerPool>();
        auto& doppels = world.CreateNode("DoppelPool", &scene).AddComponent<DoppelPool>();
        doppels.doppelPrefab = Load("doppel.json");
        scene.AddComponent<MateView>().matePrefab = Load("mate.json");
        auto& shadow = scene.AddComponent<ShadowView>();
        shadow.shadowPrefab = Load("shadow_figure.json");
        shadow.replaceMaterial = LoadAsset<engine::Material>("shadow.json");
        scene.AddComponent<VirtualCameraTargets>();
        world.EndBatch();

        engine::di::ContainerBuilder builder(world);
        // Registered as an existing instance because the director registered below takes the
        // scheduler as its dependency.
        builder.RegisterInstance(world.GetTasks());
        GameLifetimeScope::ConfigureActors(builder);
        // What the actors need from the rest of the game.
        builder.RegisterComponentInHierarchy<VirtualCameraTargets>([](VirtualCameraTargets& c, Container& r) {
            // Runs when the container sets up the component, so it may resolve interfaces that are
            // registered further down.
            c.Construct(r.Resolve<IGameStateDirector>(), r.Resolve<IPlayerService>());
        });
        builder.Register<InputDirector>().As<IInputDirector>();
        // The types after the class name its constructor dependencies, and As gives the interface
        // it is resolved by.
        builder.Register<GameStateDirector, engine::TaskScheduler>().As<IGameStateDirector>();
        builder.Register<LevelService, IGameStateDirector>().As<ILevelService>();
        container = builder.Build();
        // No test starts a presenter by hand, so they have to be listening once the container is
        // built and this frame has run.
        Run(1);
    }
    void TearDown() override {
        // Released first, so that services and presenters go while the scene components they were
        // given still exist.
        container.reset();
        CrowdContentFixture::TearDown();
    }
    // What the level pool announces after a build.
    void AnnounceLevel() {
        // A new node for each announcement with the markers as its children, so destroying it
        // takes the whole level away.
        course = &world.CreateNode("Level");
        auto& start = world.CreateNode("PlayerStart", course);
        std::vector<engine::Ref<MateMarker>> mates;
        // Two mates, and therefore two follower slots once the level has been announced.
        for (float z : {10.0f, 20.0f}) {
            auto& m = world.CreateNode("MateMarker", course);
            m.SetLocalPosition({0, 0, z});
            mates.emplace_back(&m.AddComponent<MateMarker>());
        }
        auto& s = world.CreateNode("ShadowMarker", course);
        s.SetLocalPosition({0, 0, 15});
        // Goes in through the level service and not straight to the views, so the route through
        // the actor service is tested too.
        container->Resolve<ILevelService>().CompleteCreateLevel(
            LevelCreatedInfo(0, &start, mates, {&s.AddComponent<ShadowMarker>()}, horizontal));
    }
    DoppelPool& Doppels() { return container->Resolve<DoppelPool>(); }

    std::unique_ptr<Container> container;
    engine::Node* course = nullptr;
};

TEST_F(CrowdCompositionTest, ALevelBuildsTheCrowdReadyClearsTheFollowersAndTheShadowLeavesWithItsLevel) {
    auto& director = container->Resolve<IGameStateDirector>();
    director.Ready();
    AnnounceLevel();
    EXPECT_EQ(container->Resolve<MateView>().GetInstances().size(), 2u);
    ASSERT_NE(container->Resolve<ShadowView>().GetShadowInstance(), nullptr);
    ASSERT_EQ(Doppels().GetStrategy()->GetSlotCount(), 2);
    Doppels().AddDoppel();
    Doppels().AddDoppel();
    Run(1);
    // Counts nodes under the pool as well as list entries, so that followers dropped from the list
    // but left in the scene would be noticed after the clear.
    ASSERT_EQ(Doppels().GetNode().GetChildCount(), 2u);

    director.Ready();
    // The nodes are counted only after a frame, which gives their destruction time to take effect.
    Run(1);
    EXPECT_EQ(Doppels().GetNode().GetChildCount(), 0u);
    EXPECT_TRUE(Doppels().GetInstances().empty());
    EXPECT_NE(container->Resolve<ShadowView>().GetShadowInstance(), nullptr) << "the figure goes with its level";
    world.Destroy(*course);  // the level pool's next build
    Run(1);
    EXPECT_EQ(container->Resolve<ShadowView>().GetShadowInstance(), nullptr);
    EXPECT_TRUE(container->Resolve<MateView>().GetInstances().empty());
    // A second level on the same views shows that they accept a new one after their earlier
    // instances were destroyed from outside.
    AnnounceLevel();
    EXPECT_NE(container->Resolve<ShadowView>().GetShadowInstance(), nullptr);
    EXPECT_EQ(container->Resolve<MateView>().GetInstances().size(), 2u);
}

TEST_F(CrowdCompositionTest, FailKnocksDownTheWholeColumn) {
    AnnounceLevel();
    Doppels().AddDoppel();
    Doppels().AddDoppel();
    // Collected before the fail, because the pool's list is empty right after it. A Ref turns
    // false once its node is destroyed, so it can still be tested then, where a plain pointer
    // would dangle.
    std::vector<engine::Ref<engine::Node>> nodes;
    for (auto& d : Doppels().GetInstances()) nodes.emplace_back(&d->GetNode());
    container->Resolve<IGameStateDirector>().FailStage(std::make_shared<FailMessage>());
    EXPECT_TRUE(Doppels().GetInstances().empty());
    // Leaving the list and leaving the scene are separate steps: the list empties at once, while
    // the nodes are only required to be gone after 2.1 seconds.
    RunSeconds(2.1);
    for (auto& n : nodes) EXPECT_FALSE(n);
}

}  // namespace
