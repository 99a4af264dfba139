/*
 * Plays the real game to a chosen moment, projects what matters there through the camera on the
 * brain's node, and checks the resulting boxes against the screen's edges, the interface and each
 * other. FramingTest does the work: some helpers bring the stage to a run or to its result, others
 * turn joints, holes and quads into a ScreenBox. The boxes are in pixels with y growing upward,
 * and they rest on _size, which must hold the screen's size before the first projection.
 * PlayToResult also leaves the stage's record and a count of fireworks for the assertions that
 * follow.
 */
#include "tests/scenario/SceneFixture.h"

#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/mate/MateModel.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerAnimation.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/shadow/ShadowModel.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/directors/IGameStateDirector.h"
#include "game/effects/StageEffects.h"
#include "game/gamestatepanels/FinishPanel.h"
#include "game/gamestatepanels/ReadyPanel.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"

#include "engine/animation/MeshData.h"
#include "engine/camera_rig/CameraBrain.h"
#include "engine/camera_rig/VirtualCamera.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

namespace {

using namespace poseway;

// Starts inside out, min at the largest float and max at the lowest, so that the first point added
// sets both corners. A box that never gets a point would slip through plain margin checks, which
// is why AddBody insists on joints.
struct ScreenBox {
    glm::vec2 min{std::numeric_limits<float>::max()}, max{std::numeric_limits<float>::lowest()};
    // Depth of the closest point in front of the camera, taken from the z of WorldToScreenPoint.
    float nearest = std::numeric_limits<float>::max();
};

// Asks the live camera where the runner's body lands on the screen.
class FramingTest : public SceneFixture {
protected:
    // A failed ASSERT in a helper leaves only that helper; the calling test still goes on.
    void StartRun(int width, int height) {
        BootToRun(glm::ivec2(width, height));
        ASSERT_TRUE(log.Contains("Run"));
        // The course holds still: only the lateral place matters here.
        auto* level = Level();
        ASSERT_NE(level, nullptr);
        level->SetScrollEnabled(false);
        _size = {static_cast<float>(width), static_cast<float>(height)};
    }
    // 0 at one edge of the course and 1 at the other; which of them lies to the right on the
    // screen is for PushTo to find out.
    float Ratio() { return Level()->GetLevelHorizontal().HorizontalRatio(Player()->Move().Transform().GetPosition()); }
    // One drag across the whole screen, then time to settle.
    void DragAcross(bool toRight) {
        // The ends stay 2% inside the screen: at a width of 540 the finger goes from x 10.8 to
        // 529.2, at half height.
        glm::vec2 a{_size.x * 0.02f, _size.y * 0.5f}, b{_size.x * 0.98f, _size.y * 0.5f};
        if (!toRight) std::swap(a, b);
        Drag(a, b);
        Steps(40);
    }
    // Against one edge of the course (ratio 0 or 1), whichever way the runner is turned.
    void PushTo(float ratio) {
        // The first push tries a drag to the right and keeps the direction it learned for the rest
        // of the test. It must start away from the edges, since a drag that leaves the ratio
        // unchanged counts as -1.
        if (!_rightIsUp) {
            float before = Ratio();
            DragAcross(true);
            _rightIsUp = Ratio() > before ? 1 : -1;
        }
        // True when the wanted edge is the one a right drag leads to. With _rightIsUp at -1 and
        // ratio 0 both sides are false, so the drag goes right; with 1 and ratio 0 they differ, so
        // it goes left.
        bool toRight = (ratio > 0.5f) == (*_rightIsUp > 0);
        // The second drag covers whatever the first one left of the way. Nothing here proves the
        // edge was reached, so the caller checks Ratio() afterwards.
        DragAcross(toRight);
        DragAcross(toRight);
        Steps(60);  // the pose and the camera settle
    }
    // A body's joints, padded by the limbs' thickness, projected by the live camera, added to `box`.
    void AddBody(const engine::Node& model, ScreenBox& box, float pad = 0.15f) {
        auto* brain = World().FindComponent<engine::CameraBrain>(true);
        auto* camera = brain ? brain->GetNode().GetComponent<engine::Camera>() : nullptr;
        ASSERT_NE(camera, nullptr);
        // Counts joints per mesh, so one that two meshes share counts twice; the box is the same
        // either way.
        int joints = 0;
        for (auto* mesh : model.GetComponentsInChildren<engine::MeshSource>())
            for (auto& j : mesh->joints) {
                auto* n = j.Get();
                if (!n) continue;
                ++joints;
                glm::vec3 c = n->GetPosition();
                // Six points around the joint, one pad out along each world axis both ways. A
                // joint is a point inside the limb, so without them the box would cut through
                // hands and feet.
                for (glm::vec3 d : {glm::vec3(pad, 0, 0), glm::vec3(-pad, 0, 0), glm::vec3(0, pad, 0),
                                    glm::vec3(0, -pad, 0), glm::vec3(0, 0, pad), glm::vec3(0, 0, -pad)}) {
                    glm::vec3 s = camera->WorldToScreenPoint(c + d, _size);
                    box.min = glm::min(box.min, glm::vec2(s));
                    box.max = glm::max(box.max, glm::vec2(s));
                    box.nearest = std::min(box.nearest, s.z);
                }
            }
        // Without this a model with no joints would leave the box empty, and checks such as Meet
        // would pass on nothing.
        EXPECT_GT(joints, 10) << "a skinned body";
    }
    ScreenBox RunnerOnScreen() {
        ScreenBox box;
        auto* model = Player()->playerModelSelector->GetSelected();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and so
        // cannot stand in a function that returns a box. The if below keeps a null model from
        // being used.
        EXPECT_NE(model, nullptr);
        if (model) AddBody(model->GetNode(), box);
        return box;
    }
    // The runner and its followers.
    ScreenBox GroupOnScreen(size_t& followers) {
        ScreenBox box = RunnerOnScreen();
        followers = 0;
        for (auto& ref : World().FindComponent<DoppelPool>(true)->GetInstances())
            if (auto* f = ref.Get(); f && f->GetModel()) {
                AddBody(f->GetModel()->GetNode(), box);
                ++followers;
            }
        return box;
    }
    // Plays the first level with the autoplay until the Result panel has come up.
    // With `handsOffAt` followers in the column the autoplay lets go, so that the runner stops at a wall.
    void PlayToResult(Autoplay::Mode mode, int width = 540, int height = 1170, size_t handsOffAt = 0) {
        Boot();
        // The interface is laid out for the Screen's size while the projections use _size, so the
        // two must be given the same numbers.
        World().GetModule<engine::Screen>()->SetSize(width, height);
        _size = {static_cast<float>(width), static_cast<float>(height)};
        StageRecorder recorder(*session);
        auto play = std::make_unique<Autoplay>(*session, mode);
        // Steps one at a time so that the checks below see every step. At 60 steps a second the
        // limit of 6000 is 100 seconds of play.
        for (int i = 0; i < 6000 && !log.Contains("Result"); ++i) {
            Steps(1);
            // With handsOffAt at 2, the autoplay is destroyed after the first step that leaves two
            // followers in the pool. The condition stays true on later steps, where resetting an
            // empty pointer does nothing.
            if (handsOffAt > 0 && World().FindComponent<DoppelPool>(true)->GetInstances().size() >= handsOffAt)
                play.reset();
            // _finishFrame is still negative only the first time, so the record is taken once.
            // This branch serves stops at a wall as well as the finish line.
            if (log.Contains("Finish") && _finishFrame < 0) {
                play.reset();  // hands off: the result panel stays
                _finishFrame = i;
                ASSERT_EQ(recorder.GetStages().size(), 1u);
                // Copied into the fixture because the recorder is local and gone when the helper
                // returns.
                _record = recorder.GetStages().front();
            }
        }
        ASSERT_TRUE(log.Contains("Result"));
        // Counted before the settling steps below, during which bursts may burn out.
        _fireworksAtResult = FireworksPlaying();
        Steps(60);  // the result panel's texts have settled
    }
    // Fireworks on screen now, through the world effects' pool.
    size_t FireworksPlaying() { return World().FindComponents<Fireworks>(false).size(); }
    static std::string TextOf(const engine::Node* node) {
        auto* t = node ? node->GetComponent<engine::Text>() : nullptr;
        // A missing node or text gives "?", which differs from an empty text, so a comparison
        // fails with a readable message instead of a crash.
        return t ? t->GetText() : "?";
    }
    // Whole on screen, centred, above the result plate and below the developer strip; the plate covers nothing.
    void ExpectCentredAboveThePlate(const ScreenBox& box) {
        auto* result = World().FindComponent<ResultPanel>(true);
        auto* plate = result->GetNode().FindChild("Plate");
        ASSERT_NE(plate, nullptr);
        auto plateRect = RectOf(*plate);
        // On a screen of 540 by 1170 the margin is 16.2 pixels, the middle may be off by 54
        // sideways, and the top may reach 1053.
        const float margin = 0.03f * _size.x;
        EXPECT_GE(box.min.x, margin);
        EXPECT_LE(box.max.x, _size.x - margin);
        EXPECT_NEAR((box.min.x + box.max.x) * 0.5f, _size.x * 0.5f, 0.1f * _size.x) << "centred";
        EXPECT_GE(box.min.y, plateRect.second.y) << "above the plate, not under it";
        EXPECT_LE(box.max.y, 0.9f * _size.y) << "clear of the top and the developer strip";
        // In the middle of the room between the plate and the top.
        float room = (plateRect.second.y + _size.y) * 0.5f;
        // With the plate's top at 400 on a screen 1170 high, the room's middle is 785 and the
        // box's middle may lie 70.2 pixels to either side of it.
        EXPECT_NEAR((box.min.y + box.max.y) * 0.5f, room, 0.06f * _size.y) << "centred above the plate";
    }
    // Where a wall's hole lies on the screen: a box the silhouette's size around its middle.
    ScreenBox HoleOnScreen(const BodyPanelRenderer& wall) {
        auto* camera = World().FindComponent<engine::CameraBrain>(true)->GetNode().GetComponent<engine::Camera>();
        ScreenBox box;
        // The corners go 0.8 to each side and from 0 to 2 up, so the position is taken as the foot
        // of the hole. A hole at x 1 is measured from 0.2 to 1.8.
        glm::vec3 hole = wall.HolePosition();
        for (float x : {-0.8f, 0.8f})
            for (float y : {0.0f, 2.0f}) {
                glm::vec3 s = camera->WorldToScreenPoint(hole + glm::vec3(x, y, 0), _size);
                box.min = glm::min(box.min, glm::vec2(s));
                box.max = glm::max(box.max, glm::vec2(s));
                box.nearest = std::min(box.nearest, s.z);
            }
        return box;
    }
    // Of the runner's box, the largest share any follower's covers.
    float MostCoveredByAFollower(const ScreenBox& runner) {
        // The result is the worst single follower, not the sum of them all. Depth plays no part: a
        // follower behind the runner counts as much as one in front.
        float area = (runner.max.x - runner.min.x) * (runner.max.y - runner.min.y), most = 0;
        for (auto& ref : World().FindComponent<DoppelPool>(true)->GetInstances()) {
            auto* follower = ref.Get();
            if (!follower || !follower->GetModel()) continue;
            ScreenBox box;
            AddBody(follower->GetModel()->GetNode(), box);
            glm::vec2 lo = glm::max(box.min, runner.min), hi = glm::min(box.max, runner.max);
            // Boxes that lie apart give negative sides; clamping each to 0 first matters, since
            // two negative sides would multiply to a positive area. A runner of 100 by 200 pixels
            // with an overlap of 20 by 50 gives 1000 / 20000 = 0.05.
            most = std::max(most, std::max(hi.x - lo.x, 0.0f) * std::max(hi.y - lo.y, 0.0f) / area);
        }
        return most;
    }
    // A node's corners in its own x-y plane, (-0.5, -0.5) to (0.5, 0.5), as the live camera sees them.
    ScreenBox QuadOnScreen(const engine::Node& quad) {
        auto* camera = World().FindComponent<engine::CameraBrain>(true)->GetNode().GetComponent<engine::Camera>();
        ScreenBox box;
        for (float x : {-0.5f, 0.5f})
            for (float y : {-0.5f, 0.5f}) {
                // TransformPoint brings in the node's place, turn and scale. All four corners are
                // projected because a tilted quad is no upright rectangle in perspective, and the
                // result is the box around it.
                glm::vec3 s = camera->WorldToScreenPoint(quad.TransformPoint({x, y, 0}), _size);
                box.min = glm::min(box.min, glm::vec2(s));
                box.max = glm::max(box.max, glm::vec2(s));
                box.nearest = std::min(box.nearest, s.z);
            }
        return box;
    }
    static bool Meet(const ScreenBox& a, glm::vec2 min, glm::vec2 max) {
        // The comparisons are strict, so boxes that only share an edge do not meet: 0 to 10 and 10
        // to 20 fail at 10 < 10. An empty ScreenBox meets nothing.
        return a.min.x < max.x && min.x < a.max.x && a.min.y < max.y && min.y < a.max.y;
    }
    // A node's rectangle on the screen.
    static std::pair<glm::vec2, glm::vec2> RectOf(const engine::Node& node) {
        auto c = node.GetComponent<engine::RectTransform>()->GetWorldCorners();
        // Corners 0 and 2 are opposite ones, lower left and upper right, so callers can use the
        // pair as min and max.
        return {c[0], c[2]};
    }

    // Width and height in pixels, equal to the Screen's; every projection and margin here reads
    // it.
    glm::vec2 _size{0};
    // Empty until the first PushTo, then 1 when a drag to the right raises the ratio and -1 when
    // it lowers it.
    std::optional<int> _rightIsUp;
    // The step at which the stage ended, or -1 before that; PlayToResult uses the -1 to take the
    // record just once.
    int _finishFrame = -1;
    size_t _fireworksAtResult = 0;
    StageRecord _record;
};

struct ScreenCase {
    const char* name;
    int width, height;
};
// GoogleTest finds this by the argument's type and prints the name; without it a failure would
// show the struct's raw bytes.
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Each group of screens has its own suite type, so that an INSTANTIATE list applies to that
// suite's tests alone.
class RunFraming : public FramingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RunFraming, WholeRunnerOnScreenWithAMarginAtBothEdges) {
    const ScreenCase& c = GetParam();
    StartRun(c.width, c.height);
    // A margin of 3% of the width on each side, so that a hand never touches the frame.
    const float margin = 0.03f * static_cast<float>(c.width);
    for (float ratio : {0.0f, 1.0f}) {
        PushTo(ratio);
        // Comes before the picture is judged, because a runner that never left the middle would
        // pass the margin checks easily.
        ASSERT_NEAR(Ratio(), ratio, 1e-3);
        ScreenBox box = RunnerOnScreen();
        // A point behind the camera can still project to a spot within the screen, so the
        // positions below mean something only with a positive depth.
        EXPECT_GT(box.nearest, 0) << "in front of the camera";
        EXPECT_GE(box.min.x, margin) << "ratio " << ratio;
        EXPECT_LE(box.max.x, c.width - margin) << "ratio " << ratio;
        // The margin comes from the width here too: 16.2 pixels for a width of 540, whatever the
        // height.
        EXPECT_GE(box.min.y, margin) << "ratio " << ratio;
        EXPECT_LE(box.max.y, c.height - margin) << "ratio " << ratio;
    }
}

INSTANTIATE_TEST_SUITE_P(Portrait, RunFraming,
                         ::testing::Values(ScreenCase{"Ratio9x19_5", 540, 1170}, ScreenCase{"Ratio9x16", 540, 960}));

class EndFraming : public FramingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(EndFraming, WallStopFramesTheRunnerInFrontOfItsWallAndSaysHowFarItGot) {
    PlayToResult(Autoplay::Mode::Idle, GetParam().width, GetParam().height);
    // bodyPanelIndex is 10 when the stage ends at the finish line, so any other value here is a
    // wall.
    ASSERT_NE(_record.bodyPanelIndex, 10) << "the idle runner stops at a wall";
    EXPECT_EQ(LiveCamera(), "HitCamera");
    // How it is framed with the hole it missed: WallStopFraming.
    ScreenBox box = RunnerOnScreen();
    // The wall it stopped at stands behind it, seen from the runner's side.
    auto* brain = World().FindComponent<engine::CameraBrain>(true);
    auto* camera = brain->GetNode().GetComponent<engine::Camera>();
    // Measures a point 1 above and 0.3 ahead of the runner's position in place of the wall itself.
    // Were the camera on the far side, this point would be the nearer one.
    float wallDepth =
        camera->WorldToScreenPoint(Player()->Move().Transform().GetPosition() + glm::vec3(0, 1, 0.3f), _size).z;
    EXPECT_LT(box.nearest, wallDepth);
    auto* result = World().FindComponent<ResultPanel>(true);
    EXPECT_EQ(TextOf(result->text1.Get()), "Level 1");
    EXPECT_EQ(TextOf(result->text2.Get()), std::to_string(_record.bodyPanelIndex) + "/10 walls");
    // The level's name already stands in text1 after a wall; at the finish line the praise goes
    // there and the name moves to stageText.
    EXPECT_EQ(result->stageText->GetText(), "");
    EXPECT_NE(World().FindComponent<FinishPanel>(true)->text->GetText(), "Finish!");
    EXPECT_EQ(_fireworksAtResult, 0u) << "no fireworks at a wall";
}

TEST_P(EndFraming, FinishLineFramesTheDancingRunnerClearOfTheResultPlate) {
    PlayToResult(Autoplay::Mode::Perfect, GetParam().width, GetParam().height);
    ASSERT_EQ(_record.bodyPanelIndex, 10) << "the perfect runner reaches the finish line";
    EXPECT_EQ(LiveCamera(), "FinishCamera");
    EXPECT_TRUE(Player()->playerAnimation->IsDancing());
    // Through two seconds of the dance: the runner whole and centred, and the column opened to
    // either side, so that no follower stands between the runner and the camera.
    for (int f = 0; f < 120 && !HasFailure(); ++f, Steps(1)) {
        // The loop ends at the first failing frame, so that one fault does not repeat its message
        // for the rest of the dance.
        ScreenBox runner = RunnerOnScreen();
        ExpectCentredAboveThePlate(runner);
        EXPECT_LE(MostCoveredByAFollower(runner), 0.1f) << "frame " << f;
    }
    // The cover check above passes trivially with no followers, so at least one must be there.
    EXPECT_GE(World().FindComponent<DoppelPool>(true)->GetInstances().size(), 1u)
        << "the perfect runner won mates on the way";
    auto* result = World().FindComponent<ResultPanel>(true);
    EXPECT_EQ(TextOf(result->text1.Get()), "Great");
    EXPECT_EQ(TextOf(result->text2.Get()), "Stage clear");
    EXPECT_EQ(result->stageText->GetText(), "Level 1");
    EXPECT_EQ(World().FindComponent<FinishPanel>(true)->text->GetText(), "Finish!");
    EXPECT_GE(_fireworksAtResult, 2u) << "bursts over the finish line";
    Director().NextStage();
    Steps(120);
    EXPECT_EQ(FireworksPlaying(), 0u) << "the show ends with the next level";
}

class ReadyFraming : public FramingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ReadyFraming, TitleCoversNeitherTheFirstWallNorTheShadowFigureThroughItsPop) {
    const ScreenCase& c = GetParam();
    Boot();
    World().GetModule<engine::Screen>()->SetSize(c.width, c.height);
    _size = {static_cast<float>(c.width), static_cast<float>(c.height)};
    StepUntil([&] { return log.Contains("LevelCreated"); });
    auto* title = World().FindComponent<ReadyPanel>(true)->title->GetNode().GetParent();
    ASSERT_NE(title, nullptr);
    for (int f = 0; f < 90 && !HasFailure(); ++f) {
        Frame();
        // A hidden title would cover nothing and make the checks below worthless.
        ASSERT_TRUE(title->IsActiveInHierarchy());
        auto [min, max] = RectOf(*title);
        auto* first = Level()->GetBodyPanels().front().Get();
        // Goes up to the quad renderer's parent and down to its child named Quad; renaming that
        // node in the level breaks this lookup.
        ScreenBox wall = QuadOnScreen(*first->quadRenderer->GetNode().GetParent()->FindChild("Quad"));
        EXPECT_FALSE(Meet(wall, min, max)) << "over the first wall, frame " << f;
        auto* shadow = World().FindComponent<ShadowView>(true)->GetShadowInstance();
        ASSERT_NE(shadow, nullptr);
        ScreenBox figure;
        AddBody(shadow->GetModel()->GetNode(), figure);
        EXPECT_FALSE(Meet(figure, min, max)) << "over the shadow figure, frame " << f;
        // The title's lower edge is compared with the top of the runner's padded box, so it must
        // lie above the head at whatever height the runner stands.
        EXPECT_GT(min.y, RunnerOnScreen().max.y) << "above the runner, frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, ReadyFraming,
                         ::testing::Values(ScreenCase{"Ratio9x16", 540, 960}, ScreenCase{"Ratio9x19_5", 540, 1170},
                                           ScreenCase{"Ratio9x21", 540, 1260}, ScreenCase{"Ratio3x4", 540, 720}));

TEST_F(FramingTest, ShadowFigureNeverStandsOverAMateInThePicture) {
    Boot();
    _size = {540, 1170};
    Autoplay play(*session, Autoplay::Mode::Perfect);
    // Counts pairs of figure and mate, so a frame with two mates adds two.
    int together = 0;
    while (!log.Contains("Finish") && ticks < 6000 && !HasFailure()) {
        Frame();
        auto* shadow = World().FindComponent<ShadowView>(true)->GetShadowInstance();
        if (!shadow || !shadow->GetModel()) continue;
        auto* renderer = shadow->GetModel()->GetNode().GetComponentInChildren<engine::MeshRenderer>();
        // While its renderer is off the figure is not in the picture, and its joints may overlap a
        // mate's without harm.
        if (!renderer || !renderer->IsEnabled()) continue;
        ScreenBox figure;
        // A smaller pad than the usual 0.15, so that two bodies passing close by each other are
        // not taken for an overlap.
        AddBody(shadow->GetModel()->GetNode(), figure, 0.05f);
        for (auto& ref : World().FindComponent<MateView>(true)->GetInstances()) {
            auto* mate = ref.Get();
            if (!mate || !mate->GetModel()) continue;
            ScreenBox box;
            AddBody(mate->GetModel()->GetNode(), box, 0.05f);
            ++together;
            EXPECT_FALSE(Meet(figure, box.min, box.max)) << "frame " << ticks;
        }
    }
    // Guards against a run in which the two hardly ever appear at once and the check above proves
    // nothing.
    EXPECT_GT(together, 100) << "the figure and mates were on the screen together";
}

struct StopCase {
    const char* name;
    Autoplay::Mode mode;
    int width, height;
    size_t handsOffAt;  // followers won before the autoplay lets go; 0 plays on
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class WallStopFraming : public FramingTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(WallStopFraming, RunnerAndTheHoleItMissedAreBothInFrameWithNoFollowerInFront) {
    const StopCase& c = GetParam();
    PlayToResult(c.mode, c.width, c.height, c.handsOffAt);
    ASSERT_NE(_record.bodyPanelIndex, 10) << "the runner stops at a wall";
    EXPECT_EQ(LiveCamera(), "HitCamera");
    const BodyPanelRenderer* wall = nullptr;
    // The recorded index is also the index of the wall that stopped the runner. One that stops at
    // the first wall has index 0, and the panel then reads "0/10 walls".
    for (auto& ref : Level()->GetBodyPanels())
        if (ref && ref->PanelIndex() == _record.bodyPanelIndex) wall = ref.Get();
    ASSERT_NE(wall, nullptr);
    ScreenBox runner = RunnerOnScreen(), hole = HoleOnScreen(*wall);
    // The smallest box around both, so the margins, the centring and the plate are checked for the
    // pair and not for the runner alone.
    ScreenBox both{glm::min(runner.min, hole.min), glm::max(runner.max, hole.max),
                   std::min(runner.nearest, hole.nearest)};
    ExpectCentredAboveThePlate(both);
    EXPECT_LE(MostCoveredByAFollower(runner), 0.1f);
    if (c.handsOffAt > 0) {
        // Shows that the followers were still there when their cover was measured.
        EXPECT_GE(World().FindComponent<DoppelPool>(true)->GetInstances().size(), c.handsOffAt);
    }
}

// The lambda puts the case's name into the test's name, where GoogleTest accepts letters, digits
// and underscores only, hence 19_5 for 19.5.
INSTANTIATE_TEST_SUITE_P(Stops, WallStopFraming,
                         ::testing::Values(StopCase{"AwayFromTheHoleAt9x21", Autoplay::Mode::Miss, 540, 1260, 0},
                                           StopCase{"AwayFromTheHoleAt9x16", Autoplay::Mode::Miss, 540, 960, 0},
                                           StopCase{"AwayFromTheHoleAt3x4", Autoplay::Mode::Miss, 540, 720, 0},
                                           StopCase{"StandingStillAt9x19_5", Autoplay::Mode::Idle, 540, 1170, 0},
                                           StopCase{"WithTwoFollowersAt9x19_5", Autoplay::Mode::Perfect, 540, 1170, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Portrait, EndFraming,
                         ::testing::Values(ScreenCase{"Ratio9x19_5", 540, 1170}, ScreenCase{"Ratio9x16", 540, 960}));

TEST_F(FramingTest, FallingRagdollStaysInTheFailCamerasView) {
    Boot();
    _size = {540, 1170};
    Steps(3);
    // The fourth template has props close after its first wall.
    for (int i = 0; i < 3; ++i) {
        Director().NextStage();
        Steps(3);
    }
    {
        // The block ends the autoplay's life before the swerve, or it would go on steering against
        // the drag.
        Autoplay play(*session, Autoplay::Mode::Perfect);
        StepUntil(
            [&] {
                // The first wall counts as passed once it is half a metre behind z 0. There may be
                // no level or no walls on some steps, so both are checked before front().
                auto* l = Level();
                return l && !l->GetBodyPanels().empty() &&
                       l->GetBodyPanels().front()->GetNode().GetPosition().z < -0.5f;
            },
            3000);
        ASSERT_TRUE(log.Contains("Run"));
    }
    // Hard right into the props, through the real pointer path.
    SwerveHardRight();
    StepUntil([&] { return log.Contains("Fail"); }, 600);
    ASSERT_TRUE(log.Contains("Fail"));
    // One more step lets the camera change follow the failure before its name is read.
    Steps(1);
    EXPECT_EQ(LiveCamera(), "FailCamera");
    // Through the blend and the whole fall.
    for (int f = 0; f < 150; ++f) {
        // No margin here, unlike the run: a tumbling body only has to stay within the screen. The
        // loop covers 150 steps, two and a half seconds.
        ScreenBox box = RunnerOnScreen();
        EXPECT_GE(box.min.x, 0) << "frame " << f;
        EXPECT_LE(box.max.x, _size.x) << "frame " << f;
        EXPECT_GE(box.min.y, 0) << "frame " << f;
        EXPECT_LE(box.max.y, _size.y) << "frame " << f;
        if (HasFailure()) break;
        Steps(1);
    }
}

}  // namespace
