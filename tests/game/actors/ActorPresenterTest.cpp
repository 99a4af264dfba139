/*
 * Runs the real ActorPresenter between the player pool, the follower pool, the mate and shadow
 * views and the camera targets, and checks what passes from one to another. SetUp builds the views
 * only; creating the player, starting the presenter and laying out a level are left to the tests,
 * because the order of the first two changes the outcome. Steering enters through the drags
 * subject, and Run advances frames so that movement and collisions take effect.
 */
#include "tests/game/actors/CrowdTestWorld.h"

#include "game/actors/ActorPresenter.h"
#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/player/PlayerService.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/cameras/VirtualCameraTargets.h"
#include "game/directors/GameStateDirector.h"

using namespace crowd_test;

namespace {

// Hands out default-constructed streams that no subject here feeds. The camera targets need a
// player service to be constructed, but in these tests players come only from direct calls on the
// pool.
class NoPlayerService : public IPlayerService {
public:
    engine::rx::Observable<CreatePlayerInfo> PlayerCreate() const override { return {}; }
    engine::rx::Observable<engine::rx::Unit> PlayerClear() const override { return {}; }
};

// The real player pool with a bare player (no model), and the crowd's views.
class ActorPresenterTest : public CrowdContentFixture {
protected:
    void SetUp() override {
        CrowdContentFixture::SetUp();
        // One node plays all the parts: each "@p" points back to the id of this node. The collider
        // is 1.8 high and centred at 0.9, so its underside is at the node's own height. The empty
        // model list is what makes the player bare.
        WriteFile(ContentRoot() / "player.json", R"({"id": "p", "name": "Player", "components": [
            {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.8, 0.2], "center": [0, 0.9, 0]},
            {"type": "PlayerPrefab", "playerFacade": "@p"},
            {"type": "PlayerFacade", "playerPrefab": "@p", "playerAnimation": "@p", "playerCollision": "@p",
             "playerModelSelector": "@p", "playerMove": "@p"},
            {"type": "PlayerMove", "playerFacade": "@p"},
            {"type": "PlayerCollision", "collisionDetection": "@p", "playerFacade": "@p"},
            {"type": "PlayerAnimation", "playerFacade": "@p"},
            {"type": "PlayerModelSelector", "models": [], "pool": "@p"}]})");
        start = &world.CreateNode("PlayerStart");
        course = &world.CreateNode("Course");
        target = &world.CreateNode("CameraTarget");
        auto& scene = world.CreateNode("Scene");
        // Prefabs and targets are assigned only after AddComponent returns, so the batch stays
        // open until the whole group is wired.
        world.BeginBatch();
        playerPool = &scene.AddComponent<PlayerPool>();
        playerPool->playerPrefab = Load("player.json");
        doppelPool = &world.CreateNode("DoppelPool", &scene).AddComponent<DoppelPool>();
        doppelPool->doppelPrefab = Load("doppel.json");
        mateView = &scene.AddComponent<MateView>();
        mateView->matePrefab = Load("mate.json");
        shadowView = &scene.AddComponent<ShadowView>();
        shadowView->shadowPrefab = Load("shadow_figure.json");
        shadowView->replaceMaterial = LoadAsset<engine::Material>("shadow.json");
        targets = &scene.AddComponent<VirtualCameraTargets>();
        targets->common = target;
        // Done by hand here, as there is no container to make the call.
        targets->Construct(director, players);
        world.EndBatch();
        Run(1);
    }
    // Kept out of SetUp so that a test can create a player before the presenter listens.
    void StartPresenter() {
        presenter = std::make_unique<ActorPresenter>(*playerPool, *doppelPool, *mateView, *shadowView, *targets);
        presenter->Start();
    }
    // The fail and finish callbacks do nothing, so no test here learns of either through them. The
    // drags subject is the player's only input.
    void CreatePlayer() {
        playerPool->CreatePlayer(CreatePlayerInfo(
            start, horizontal, [](const FailTriggerPlayerInfo&) {}, [](const ReachFinishInfo&) {},
            drags.AsObservable()));
    }
    // A drag that sets the player's lateral target to x (steering of an unrotated player).
    void SteerTo(float x) {
        // The drag is relative to where the player stands, so the position is read first and a
        // player must exist. Screen and world run in opposite directions, four units to a full
        // screen width: from x = 0 to -1 the drag goes from 0.5 to 0.5 + 1/4 = 0.75, and to 0.4 it
        // goes from 0.5 to 0.4.
        float from = playerPool->GetPlayer()->ActorTransform().GetPosition().x;
        drags.OnNext(ScreenDragInfo({0.5f, 0.5f}, true));
        drags.OnNext(ScreenDragInfo({0.5f - (x - from) / 4, 0.5f}, false));
    }
    // Marker positions are local to the course, so moving the course node later moves them too.
    // The slot count is the caller's choice and is not derived from the number of mates.
    void Level(std::vector<glm::vec3> mates, std::vector<glm::vec3> shadows, int slots) {
        std::vector<engine::Ref<MateMarker>> m;
        for (auto& p : mates) {
            auto& node = world.CreateNode("MateMarker", course);
            node.SetLocalPosition(p);
            m.emplace_back(&node.AddComponent<MateMarker>());
        }
        std::vector<engine::Ref<ShadowMarker>> s;
        for (auto& p : shadows) {
            auto& node = world.CreateNode("ShadowMarker", course);
            node.SetLocalPosition(p);
            s.emplace_back(&node.AddComponent<ShadowMarker>());
        }
        doppelPool->LevelCreatedInitialize(InitializeDoppelInfo(horizontal, start, slots));
        // Without shadow markers the shadow view is left uninitialized.
        if (!s.empty()) shadowView->LevelCreatedInitialize(InitializeShadowInfo(horizontal, s));
        mateView->Initialize(InitializeMateInfo(horizontal, m));
    }

    GameStateDirector director{world.GetTasks()};
    NoPlayerService players;
    engine::rx::Subject<ScreenDragInfo> drags;
    engine::Node* start = nullptr;
    engine::Node* course = nullptr;
    engine::Node* target = nullptr;
    PlayerPool* playerPool = nullptr;
    DoppelPool* doppelPool = nullptr;
    MateView* mateView = nullptr;
    ShadowView* shadowView = nullptr;
    VirtualCameraTargets* targets = nullptr;
    // Declared last and therefore destroyed first, while the director and the drags subject still
    // exist.
    std::unique_ptr<ActorPresenter> presenter;
};

TEST_F(ActorPresenterTest, OnlyPlayerNodesAfterTheStartGoToTheShadowAndTheCameraTargets) {
    Level({}, {{0, 0.5f, 10}}, 0);
    // Created before the presenter starts, so this player's announcement comes too early for it to
    // hear.
    CreatePlayer();
    auto& first = playerPool->GetPlayer()->ActorTransform();
    // Off centre on purpose: had the presenter picked this player up, the shadow would leave x =
    // 0.
    first.SetPosition({1.2f, 0.3f, 0});
    StartPresenter();
    Run(1);
    EXPECT_FLOAT_EQ(shadowView->GetShadowInstance()->GetNode().GetPosition().x, 0) << "the player of before the start";
    EXPECT_EQ(target->GetPosition(), glm::vec3(0));

    playerPool->ClearPlayer();
    Run(1);
    // A start away from the origin on every axis, so that values left over from the first player
    // cannot pass for the second one's.
    start->SetPosition({-1, 0.25f, 0.5f});
    CreatePlayer();
    // Read before any frame runs, so the move has to happen within CreatePlayer. Only height and
    // depth are taken over: the player starts at x = -1 while the target stays at x = 0.
    EXPECT_EQ(target->GetPosition(), glm::vec3(0, 0.25f, 0.5f))
        << "the camera target moves onto the new player at once";
    Run(1);
    EXPECT_NEAR(shadowView->GetShadowInstance()->GetNode().GetPosition().x,
                playerPool->GetPlayer()->ActorTransform().GetPosition().x, 1e-6f);
}

TEST_F(ActorPresenterTest, EveryMoveReachesTheMatesTheFollowersAndTheCameraTargets) {
    StartPresenter();
    // The ratios noted in these tests fit (x + 2) / 4: x = -1 gives 0.25 and x = 0.4 gives 0.6.
    Level({{-1, 0, 30}}, {}, 2);  // a mate at ratio 0.25
    CreatePlayer();
    doppelPool->AddDoppel();
    Run(30);
    auto& mate = *mateView->GetInstances().at(0);
    auto& follower = *doppelPool->GetInstances().at(0);
    // Establishes 1 at the centre first, so that the 0 expected after steering shows a change and
    // not a default.
    float weight = follower.GetModel()->BodyAnimator()->GetLayerWeight(1);
    EXPECT_EQ(weight, 1) << "the feet flutter at the centre";
    director.StartRun();

    SteerTo(-1);
    Run(40);
    EXPECT_TRUE(mate.IsCorrectPose()->Value());
    EXPECT_EQ(follower.GetModel()->BodyAnimator()->GetLayerWeight(1), 0) << "the follower heard the player's ratio";
    EXPECT_NEAR(follower.GetNode().GetPosition().x, -1, 1e-3f) << "and its slot followed";
    auto& player = playerPool->GetPlayer()->ActorTransform();
    player.SetPosition({player.GetPosition().x, 0.5f, 0});
    // Setting the position directly is followed by a new drag so that the player moves again. It
    // already stands close to x = -1, so the drag has almost no length and x hardly changes.
    SteerTo(-1);  // keeps the new height
    Run(1);
    EXPECT_NEAR(target->GetPosition().y, 0.5f, 1e-5f) << "the camera target follows during the run";
}

TEST_F(ActorPresenterTest, MatesWonByThePlayerAndByAFollowerInOneFrameAddTwoFollowers) {
    StartPresenter();
    // Mate A just ahead of the player (z = 0), mate B between it and the follower in slot 0 (z = -1).
    Level({{0.4f, 0, 0.4f}, {0.4f, 0, -0.4f}}, {}, 3);
    CreatePlayer();
    doppelPool->AddDoppel();
    SteerTo(0.4f);  // ratio 0.6, the mates' own
    Run(20);
    ASSERT_TRUE(mateView->GetInstances().at(0)->IsCorrectPose()->Value());
    // Steering alone must not have won a mate yet, or the frame count below would mean nothing.
    ASSERT_EQ(doppelPool->GetInstances().size(), 1u);
    int frames = 0;
    while (doppelPool->GetInstances().size() == 1 && frames++ < 10) {
        // Brings the level towards the player instead of moving the player: after one pass the
        // markers are at z = 0.3 and -0.5.
        course->SetPosition(course->GetPosition() - glm::vec3(0, 0, 0.1f));
        Run(1);
    }
    // One pass raises the count, and the loop then ends on the size check without another
    // increment. If nothing were ever won, frames would end at 11.
    EXPECT_EQ(frames, 1);
    // The one from the start plus two won in the same frame; handling a single win per frame would
    // give 2.
    EXPECT_EQ(doppelPool->GetInstances().size(), 3u);
    Run(2);
    EXPECT_TRUE(mateView->GetInstances().empty());
}

}  // namespace
