/*
 * Tests which virtual camera is live and where the shared camera target stands as a stage goes
 * through its cycle. A real GameStateDirector publishes cycle messages; VirtualCameraSwitcher
 * answers by setting camera priorities, from which the CameraBrain picks the live camera in the
 * next frame, and VirtualCameraTargets decides whether the target follows the player. Construct
 * has to come first in a test, since it connects both components to the director and runs the
 * frame in which they start. Priorities and target position can be read straight after a call, but
 * the live camera needs a Step.
 */
#include "game/actors/player/PlayerService.h"
#include "game/cameras/VirtualCameraSwitcher.h"
#include "game/cameras/VirtualCameraTargets.h"
#include "game/directors/GameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"

#include "engine/camera_rig/CameraRig.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace poseway;
using engine::VirtualCamera;

namespace {

// A power of two, so 16 steps add up to exactly one second, the wait that the tables below use for
// Result.
constexpr float kDt = 1.0f / 16;

struct Priorities {
    int overHead, front, finish, fail;
    bool operator==(const Priorities&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Priorities& p) {
    return os << "{over-head " << p.overHead << ", front " << p.front << ", finish " << p.finish << ", fail " << p.fail
              << "}";
}

enum class Live { OverHead, Front, Finish, Fail };

// Satisfies Construct without supplying a player; tests that need one pass its node to
// SetPlayerTransform themselves.
class NoPlayerService final : public IPlayerService {
public:
    engine::rx::Observable<CreatePlayerInfo> PlayerCreate() const override { return {}; }
    engine::rx::Observable<engine::rx::Unit> PlayerClear() const override { return {}; }
};

// The game's four virtual cameras under a brain, the switcher and the target, as the scene has them.
class CamerasTest : public ::testing::Test {
protected:
    // The director is built from the world's tasks, so world must stay declared before director.
    // hitCamera is left unset here; the wall-stop test sets it before Construct.
    CamerasTest() : director(world.GetTasks()) {
        auto& brainNode = world.CreateNode("MainCamera");
        brain = &brainNode.AddComponent<engine::CameraBrain>();
        brain->blendTime = 0;  // the live camera shows at once
        overHead = &AddCamera("RunCameraOverHead", 0);
        front = &AddCamera("RunCameraFront", 0);
        finish = &AddCamera("FinishCamera", 3);  // scene priorities before the first cycle
        fail = &AddCamera("FailCamera", 2);
        common = &world.CreateNode("CameraTarget");
        for (auto* c : {overHead, front, finish, fail}) {
            c->follow = common;
            c->lookAt = common;
        }
        switcher = &world.CreateNode("VirtualCameraSwitcher").AddComponent<VirtualCameraSwitcher>();
        switcher->runCameraOverHead = overHead;
        switcher->runCameraFront = front;
        switcher->finishCamera = finish;
        switcher->failCamera = fail;
        targets = &world.CreateNode("VirtualCameraTargets").AddComponent<VirtualCameraTargets>();
        targets->common = common;
    }

    VirtualCamera& AddCamera(const char* name, int priority) {
        auto& c = world.CreateNode(name).AddComponent<VirtualCamera>();
        c.priority = priority;
        return c;
    }
    // What the composition root does, then the scene's first frame (components start).
    void Construct(IDevDirector& dev) {
        switcher->Construct(director, dev);
        targets->Construct(director, players);
        world.Step(kDt);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    Priorities Read() const {
        return {overHead->GetPriority(), front->GetPriority(), finish->GetPriority(), fail->GetPriority()};
    }
    VirtualCamera* Camera(Live live) const {
        switch (live) {
            case Live::OverHead: return overHead;
            case Live::Front: return front;
            case Live::Finish: return finish;
            case Live::Fail: return fail;
        }
        return nullptr;
    }

    engine::World world;
    GameStateDirector director;
    NoPlayerService players;
    ConcreteDevDirector concreteDev;
    EmptyDevDirector emptyDev;
    engine::CameraBrain* brain;
    VirtualCamera *overHead, *front, *finish, *fail;
    engine::Node* common;
    VirtualCameraSwitcher* switcher;
    VirtualCameraTargets* targets;
};

// ---- switcher ----

TEST_F(CamerasTest, StartSetsTheRunCamerasAndLeavesTheOthersToTheScene) {
    Construct(emptyDev);
    // Only the run cameras changed: finish and fail keep the 3 and 2 from the fixture until a
    // cycle message sets them to 1. The over-head camera's 10 beats both meanwhile.
    EXPECT_EQ(Read(), (Priorities{10, 1, 3, 2}));
    Step();
    EXPECT_EQ(brain->GetLiveCamera(), overHead);
}

struct CycleStep {
    const char* what;
    std::function<void(GameStateDirector&)> call;
    int waitFrames;  // frames to run after the call
    CycleMessageType published;
    Priorities expected;
    Live live;
};

TEST_F(CamerasTest, EachCycleMessageSetsThePriorityTable) {
    // The rows share one director and run in order, so each starts from the state the row before
    // it left. The last three belong together: a Fail within the second after a Finish takes the
    // picture but does not cancel the Result, which arrives 16 frames on and puts the finish
    // camera back at 100.
    const std::vector<CycleStep> steps = {
        {"first Ready", [](auto& d) { d.Ready(); }, 1, CycleMessageType::Ready, {10, 1, 1, 1}, Live::OverHead},
        {"Run", [](auto& d) { d.StartRun(); }, 1, CycleMessageType::Run, {10, 1, 1, 1}, Live::OverHead},
        {"Finish",
         [](auto& d) { d.FinishStage(std::make_shared<FinishMessage>()); },
         1,
         CycleMessageType::Finish,
         {10, 1, 100, 1},
         Live::Finish},
        {"Result a second later", [](auto&) {}, 16, CycleMessageType::Result, {10, 1, 100, 1}, Live::Finish},
        {"next Ready", [](auto& d) { d.NextStage(); }, 1, CycleMessageType::Ready, {10, 1, 1, 1}, Live::OverHead},
        {"Run again", [](auto& d) { d.StartRun(); }, 1, CycleMessageType::Run, {10, 1, 1, 1}, Live::OverHead},
        {"Fail",
         [](auto& d) { d.FailStage(std::make_shared<FailMessage>()); },
         1,
         CycleMessageType::Fail,
         {10, 1, 1, 100},
         Live::Fail},
        {"retry Ready", [](auto& d) { d.RetryStage(); }, 1, CycleMessageType::Ready, {10, 1, 1, 1}, Live::OverHead},
        {"developer Fail in Ready",
         [](auto& d) { d.FailStage(std::make_shared<FailMessage>()); },
         1,
         CycleMessageType::Fail,
         {10, 1, 1, 100},
         Live::Fail},
        {"Finish straight after Fail",
         [](auto& d) { d.FinishStage(std::make_shared<FinishMessage>()); },
         1,
         CycleMessageType::Finish,
         {10, 1, 100, 1},
         Live::Finish},
        {"Fail before that Result",
         [](auto& d) { d.FailStage(std::make_shared<FailMessage>()); },
         1,
         CycleMessageType::Fail,
         {10, 1, 1, 100},
         Live::Fail},
        {"the late Result", [](auto&) {}, 16, CycleMessageType::Result, {10, 1, 100, 1}, Live::Finish},
    };
    Construct(emptyDev);
    std::optional<CycleMessageType> last;
    auto sub = director.OnChangeCycle().Subscribe([&](const CycleMessagePtr& m) { last = m->Type(); });
    for (const auto& s : steps) {
        // Clearing first makes a row fail when its call publishes nothing, instead of passing on
        // the message of an earlier row.
        last.reset();
        s.call(director);
        Step(s.waitFrames);
        ASSERT_EQ(last, s.published) << s.what;
        EXPECT_EQ(Read(), s.expected) << s.what;
        EXPECT_EQ(brain->GetLiveCamera(), Camera(s.live)) << s.what;
    }
}

TEST_F(CamerasTest, WallStopGoesToTheHitCameraAndTheFinishLineToTheFinishCamera) {
    auto& hit = AddCamera("HitCamera", 1);
    hit.follow = common;
    hit.lookAt = common;
    switcher->hitCamera = &hit;
    Construct(emptyDev);
    struct Beat {
        const char* what;
        std::function<void()> call;
        int frames;
        VirtualCamera* live;
    };
    // The content of the FinishMessage picks the camera: made with 3 it goes to the hit camera,
    // made without an argument to the finish camera. The Result beats check that this choice
    // outlasts the second message, and the next Ready clears it.
    const Beat beats[] = {
        {"Run", [&] { director.StartRun(); }, 1, overHead},
        {"stopped at wall 3", [&] { director.FinishStage(std::make_shared<FinishMessage>(3)); }, 1, &hit},
        {"its Result", [] {}, 16, &hit},
        {"next Ready", [&] { director.NextStage(); }, 1, overHead},
        {"Run", [&] { director.StartRun(); }, 1, overHead},
        {"the finish line", [&] { director.FinishStage(std::make_shared<FinishMessage>()); }, 1, finish},
        {"its Result", [] {}, 16, finish},
        {"Fail after all", [&] { director.FailStage(std::make_shared<FailMessage>()); }, 1, fail},
    };
    for (const auto& s : beats) {
        s.call();
        Step(s.frames);
        EXPECT_EQ(brain->GetLiveCamera(), s.live) << s.what;
        // The hit camera holds 100 while it is live and must drop to 1 otherwise, or it would
        // outrank the over-head camera's 10 in the next run.
        EXPECT_EQ(hit.GetPriority(), s.live == &hit ? 100 : 1) << s.what;
    }
}

TEST_F(CamerasTest, DeveloperToggleSwapsTheRunCameras) {
    Construct(concreteDev);
    director.Ready();
    director.StartRun();
    std::vector<Priorities> seen;
    std::vector<VirtualCamera*> live;
    for (int i = 0; i < 3; ++i) {
        concreteDev.CameraChange().OnNext({});
        Step();
        seen.push_back(Read());
        live.push_back(brain->GetLiveCamera());
    }
    EXPECT_EQ(seen, (std::vector<Priorities>{{1, 10, 1, 1}, {10, 1, 1, 1}, {1, 10, 1, 1}}));
    EXPECT_EQ(live, (std::vector<VirtualCamera*>{front, overHead, front}));
}

TEST_F(CamerasTest, ToggleBehindATakeOverShowsAtTheNextReady) {
    Construct(concreteDev);
    director.StartRun();
    director.FailStage(std::make_shared<FailMessage>());
    // The swap happens behind the fail camera: front goes to 10, but 100 stays on top. Retry then
    // takes fail down and leaves the run cameras as they are, so front shows.
    concreteDev.CameraChange().OnNext({});
    Step();
    EXPECT_EQ(Read(), (Priorities{1, 10, 1, 100}));
    EXPECT_EQ(brain->GetLiveCamera(), fail);
    director.RetryStage();
    Step();
    EXPECT_EQ(brain->GetLiveCamera(), front);
}

TEST_F(CamerasTest, ToggleLooksOnlyForTheOverHeadCamerasExactRunPriority) {
    Construct(concreteDev);
    // Whatever else the run cameras read, a toggle puts the over-head camera back on.
    for (auto [o, f] : {std::pair{7, 7}, {12, 1}, {9, 1}, {1, 10}}) {
        // With (12, 1) or (9, 1) the over-head camera is already ahead, so a toggle that compared
        // the two would switch to front. The rule is whether over-head reads exactly 10; as 12 and
        // 9 do not, the toggle sets 10 and 1.
        overHead->SetPriority(o);
        front->SetPriority(f);
        concreteDev.CameraChange().OnNext({});
        EXPECT_EQ(Read().overHead, 10) << o << ", " << f;
        EXPECT_EQ(Read().front, 1) << o << ", " << f;
    }
}

TEST_F(CamerasTest, EmptyDeveloperDirectorNeverSwaps) {
    Construct(emptyDev);
    director.StartRun();
    for (int i = 0; i < 3; ++i) emptyDev.CameraChange().OnNext({});
    Step();
    EXPECT_EQ(Read(), (Priorities{10, 1, 1, 1}));
    EXPECT_EQ(brain->GetLiveCamera(), overHead);
}

// ---- target ----

struct TargetCase {
    const char* name;
    std::function<void(GameStateDirector&)> cycle;  // the last cycle message before the move
    bool follows;
    bool centresAtTheEnd = false;  // a Finish or a Fail puts the target on the player itself, once
};

class TargetFollowTest : public CamerasTest, public ::testing::WithParamInterface<TargetCase> {};

// GoogleTest finds this overload and prints a case by its name instead of the raw bytes of the
// struct.
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

TEST_P(TargetFollowTest, MoveSampleMovesTheTargetOnlyDuringTheRun) {
    Construct(emptyDev);
    auto& player = world.CreateNode("Player");
    player.SetPosition({1, 0.5f, 3});
    targets->SetPlayerTransform(&player);
    GetParam().cycle(director);
    player.SetPosition({-1.5f, 0.75f, 9});
    targets->UpdatePosition();
    // Following takes y and z of the new player position with x held at 0. Finish and Fail have
    // put the target on the old position, including its x of 1. The remaining cases leave it where
    // SetPlayerTransform centred it, at x = 0 and the old depth of 3, which shows that
    // UpdatePosition did nothing.
    glm::vec3 expected = GetParam().follows           ? glm::vec3(0, 0.75f, 9)
                         : GetParam().centresAtTheEnd ? glm::vec3(1, 0.5f, 3)
                                                      : glm::vec3(0, 0.5f, 3);
    EXPECT_EQ(common->GetPosition(), expected);
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cameras, TargetFollowTest,
    ::testing::Values(TargetCase{"BeforeAnyCycle", [](auto&) {}, false},
                      TargetCase{"Ready", [](auto& d) { d.Ready(); }, false},
                      TargetCase{"Run", [](auto& d) { d.StartRun(); }, true},
                      TargetCase{"Finish", [](auto& d) { d.FinishStage(std::make_shared<FinishMessage>()); }, false,
                                 true},
                      TargetCase{"Fail", [](auto& d) { d.FailStage(std::make_shared<FailMessage>()); }, false, true},
                      TargetCase{"RunThenRetry",
                                 [](auto& d) {
                                     // The Ready that a retry publishes must switch off the
                                     // following that Run switched on.
                                     d.StartRun();
                                     d.RetryStage();
                                 },
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CamerasTest, NewPlayerRecentresTheTargetAtOnceInAnyCycle) {
    Construct(emptyDev);
    // Finish comes before there is a player, and the new one then recentres the target without
    // UpdatePosition. The expected x is 0, not the player's 2, unlike a Finish with a player
    // already set, which puts the target on the player's own x.
    director.FinishStage(std::make_shared<FinishMessage>());
    auto& player = world.CreateNode("Player");
    player.SetPosition({2, 1, 40});
    targets->SetPlayerTransform(&player);
    EXPECT_EQ(common->GetPosition(), glm::vec3(0, 1, 40));
}

TEST_F(CamerasTest, SidewaysDragDuringTheRunDoesNotPanTheCameras) {
    Construct(emptyDev);
    director.Ready();
    auto& player = world.CreateNode("Player");
    targets->SetPlayerTransform(&player);
    overHead->followOffset = {0, 6, -8};
    director.StartRun();
    // Lets the brain take its place behind the target with the new offset before that place is
    // used as the reference.
    Step();
    glm::vec3 camera = brain->GetNode().GetPosition();
    for (float x : {1.0f, 2.0f, -2.0f}) {
        player.SetPosition({x, 0, 0});
        targets->UpdatePosition();
        Step();
        EXPECT_EQ(common->GetPosition().x, 0);
        EXPECT_EQ(brain->GetNode().GetPosition(), camera) << "x " << x;
    }
    // Back at x = 0 and 5 forward, the camera must move by the same 5. This rules out that it
    // stood still above because the target had stopped following.
    player.SetPosition({0, 0, 5});
    targets->UpdatePosition();
    Step();
    EXPECT_EQ(brain->GetNode().GetPosition(), camera + glm::vec3(0, 0, 5)) << "but it keeps up along the course";
}

TEST_F(CamerasTest, MoveSampleAfterThePlayerIsGoneIsIgnored) {
    Construct(emptyDev);
    director.StartRun();
    auto& player = world.CreateNode("Player");
    player.SetPosition({0, 0, 12});
    targets->SetPlayerTransform(&player);
    // DestroyImmediate leaves no frame between the loss of the node and the update, so the target
    // must keep the centre it got from SetPlayerTransform even though the run is on.
    world.DestroyImmediate(player);
    targets->UpdatePosition();
    EXPECT_EQ(common->GetPosition(), glm::vec3(0, 0, 12));
}

}  // namespace
