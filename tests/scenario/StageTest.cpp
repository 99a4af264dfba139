/*
 * Lets an autoplay play whole stages in a booted game scene and checks how they end and what shows
 * on the way. Start boots the session, then puts a recorder and an autoplay on it, so it comes
 * first in each test; PlayUntil and PlayStages then step frames until a condition holds or a frame
 * limit is reached. Endings are read from the recorder, the order of game states from the log, and
 * the rest from the live level, player and panels. Tests that tap or steer by hand drop the
 * autoplay first, so that the two don't act together.
 */
#include "tests/scenario/SceneFixture.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/directors/IGameStateDirector.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/levels/ILevelService.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/bodypanels/BodyPanels.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Ragdoll.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace {

using namespace poseway;

class StageTest : public SceneFixture {
protected:
    void Start(Autoplay::Mode mode) {
        Boot();
        // Both are built on the session that Boot makes. The recorder comes first, so it is in
        // place before the autoplay acts.
        recorder = std::make_unique<StageRecorder>(*session);
        autoplay = std::make_unique<Autoplay>(*session, mode);
    }
    // Steps with the autoplay until `until` holds, for at most a few stages' worth of frames.
    template <class F>
    void PlayUntil(F until, int maxFrames = 20000) {
        StepUntil(until, maxFrames);
    }
    void PlayStages(size_t stages) {
        PlayUntil([&] { return recorder->GetStages().size() >= stages; });
        // PlayUntil also returns at its frame limit, so the count is checked again. A failed
        // assert leaves only this helper, not the test that called it.
        ASSERT_EQ(recorder->GetStages().size(), stages);
    }

    std::unique_ptr<StageRecorder> recorder;
    std::unique_ptr<Autoplay> autoplay;
};

TEST_F(StageTest, PerfectPlayRunsThroughTheTemplatesInOrderAndWraps) {
    Start(Autoplay::Mode::Perfect);
    PlayStages(6);
    for (size_t i = 0; i < 6; ++i) {
        const auto& s = recorder->GetStages()[i];
        EXPECT_EQ(s.levelIndex, static_cast<int>(i));
        // Five templates: levels 0 to 4 take templates 0 to 4, and level 5 is back at 0.
        EXPECT_EQ(s.templateIndex, static_cast<int>(i % 5));
        EXPECT_EQ(s.outcome, "finish") << "level " << i;
        EXPECT_EQ(s.bodyPanelIndex, 10) << "level " << i;
    }
    auto lines = log.Texts();
    std::vector<std::string> first(lines.begin(), lines.begin() + 7);
    EXPECT_EQ(first, (std::vector<std::string>{"FacebookHelper.Init...", "Ready", "LevelIndex 0", "LevelCreated", "Run",
                                               "Finish", "Result"}));
}

TEST_F(StageTest, MissFinishesAtTheFirstPanel) {
    Start(Autoplay::Mode::Miss);
    PlayStages(2);
    for (auto& s : recorder->GetStages()) {
        EXPECT_EQ(s.outcome, "finish");
        EXPECT_EQ(s.bodyPanelIndex, 0);
    }
    // The summary file's shape, one entry per ended stage.
    auto summary = nlohmann::json::parse(recorder->ToJson());
    ASSERT_EQ(summary["stages"].size(), 2u);
    auto& first = summary["stages"][0];
    EXPECT_EQ(first["levelIndex"], 0);
    EXPECT_EQ(first["templateIndex"], 0);
    EXPECT_EQ(first["outcome"], "finish");
    EXPECT_EQ(first["bodyPanelIndex"], 0);
    EXPECT_GT(first["frames"].get<int>(), 60);
    // The two may differ by 0.02 s, a little more than one frame's 0.0167.
    EXPECT_NEAR(first["seconds"].get<double>(), first["frames"].get<int>() / 60.0, 0.02);
}

TEST_F(StageTest, IdleEndsAtTheFirstObstacleTheRestingPlayerMisses) {
    Start(Autoplay::Mode::Idle);
    PlayUntil([&] { return Level() && Player(); });
    // The resting player eases to x = 0; find the first panel or fail trigger along the course that rejects it.
    auto* level = Level();
    // The expected ending is worked out from the level before it is played: the player meets the
    // lowest z first, so of all obstacles that reject x = 0 the one with the smallest z decides.
    float bestZ = std::numeric_limits<float>::max();
    std::string outcome;
    int index = -1;
    for (auto& ref : level->GetBodyPanels()) {
        float z = ref->GetNode().GetPosition().z;
        if (z < bestZ && !ref->IsInCorrectPosition({0, 0, 0})) bestZ = z, outcome = "finish", index = ref->PanelIndex();
    }
    // A rejecting wall ends the run as a finish at its own index; a nearer placement that rejects
    // makes it a fail with no panel, index -1.
    for (auto* p : level->GetNode().GetComponentsInChildren<Placement>()) {
        float z = p->GetNode().GetPosition().z;
        if (z < bestZ && !p->IsInCorrectPosition({0, 0, 0})) bestZ = z, outcome = "fail", index = -1;
    }
    ASSERT_FALSE(outcome.empty());
    PlayStages(1);
    EXPECT_EQ(recorder->GetStages()[0].outcome, outcome);
    EXPECT_EQ(recorder->GetStages()[0].bodyPanelIndex, index);
}

TEST_F(StageTest, NextButtonCannotBeClickedBeforeItsEntranceEnds) {
    Start(Autoplay::Mode::Perfect);
    PlayStages(1);
    // The autoplay goes on from stage to stage by itself, so left in place it could press the
    // button before the test does.
    autoplay.reset();
    auto* result = World().FindComponent<ResultPanel>(true);
    PlayUntil([&] { return result->GetNode().IsActiveInHierarchy(); }, 200);
    ASSERT_TRUE(result->GetNode().IsActiveInHierarchy());
    // Result has just been shown: tap the button's place until 1.6 s, then after 1.7 s.
    log.Clear();
    for (int i = 0; i < 40; ++i) {
        TapAt(result->nextButton->GetNode());
        if (log.Count("Ready") > 0) break;
    }
    // The log was cleared once the panel showed, so a Ready here can only come from a click and
    // not from the boot.
    EXPECT_EQ(log.Count("Ready"), 0) << "clickable before 1.7 s";
    Steps(30);
    TapAt(result->nextButton->GetNode());
    EXPECT_EQ(log.Count("Ready"), 1);
    EXPECT_TRUE(log.Contains("LevelIndex 1"));
}

TEST_F(StageTest, FailTriggerOutsideItsLimitsFailsOnceAndThePlayerFallsAfterward) {
    Start(Autoplay::Mode::Perfect);
    // Template 3 has a fail trigger right after its first panel whose gap is the left half.
    Steps(3);
    // Three skips lead from level 0 to level 3, which has template 3, as the templates wrap only
    // after five.
    for (int i = 0; i < 3; ++i) {
        Director().NextStage();
        Steps(3);
    }
    ASSERT_EQ(World().FindComponent<LevelPool>(true)->TemplateIndexOf(3), 3);
    // The course scrolls towards the player, so the first panel has gone by once its z is below
    // -0.5, and the hard steering can't end the run at it.
    PlayUntil([&] {
        auto* l = Level();
        return l && !l->GetBodyPanels().empty() && l->GetBodyPanels().front()->GetNode().GetPosition().z < -0.5f;
    });
    autoplay.reset();
    bool ragdollAtFail = true;
    auto* model = Player()->playerModelSelector->GetSelected();
    ASSERT_NE(model, nullptr);
    auto sub = Director().OnChangeCycle().Subscribe([&](const CycleMessagePtr& m) {
        if (m->Type() == CycleMessageType::Fail) ragdollAtFail = !model->Animator()->IsEnabled();
    });
    // Steer hard right through the real pointer path.
    SwerveHardRight();
    StepUntil([&] { return log.Contains("Fail"); }, 600);
    // Two more seconds, in which a second Fail would be counted.
    Steps(120);
    EXPECT_EQ(log.Count("Fail"), 1);
    EXPECT_FALSE(ragdollAtFail) << "the game hears of the fail before the fall";
    EXPECT_FALSE(model->Animator()->IsEnabled());
    auto* ragdoll = model->GetNode().GetComponent<engine::Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_TRUE(ragdoll->IsSimulated());
}

TEST_F(StageTest, DragToTheRightMovesThePlayerToTheRightOfTheScreen) {
    Start(Autoplay::Mode::Idle);
    PlayUntil([&] { return log.Contains("Run"); });
    autoplay.reset();
    Steps(30);
    auto* camera = World().FindComponent<engine::Camera>(true);
    ASSERT_NE(camera, nullptr);
    auto screenX = [&] {
        return camera->WorldToScreenPoint(Player()->Move().Transform().GetPosition(), {540, 1170}).x;
    };
    float before = screenX();
    auto* events = World().GetModule<engine::EventSystem>();
    events->InjectPointerDown(0, {200, 600});
    Steps(1);
    events->InjectPointerMove(0, {200, 615});
    Steps(1);
    events->InjectPointerMove(0, {300, 615});
    Steps(1);
    events->InjectPointerUp(0, {300, 615});
    Steps(10);
    EXPECT_GT(screenX(), before + 40);
    // The figure faces into the course, away from the run camera.
    glm::vec3 facing = Player()->playerModelSelector->GetSelected()->GetNode().GetForward();
    // Above 0.9 is within about 26 degrees of straight along z.
    EXPECT_GT(facing.z, 0.9f);
}

TEST_F(StageTest, RetryRebuildsTheSameTemplateFresh) {
    Start(Autoplay::Mode::Miss);
    PlayUntil([&] { return Level() && log.Contains("Run"); });
    float speed0 = Level()->GetScrollSpeed();
    PlayStages(1);
    auto* first = Level();
    // Shows that the old course had moved; otherwise the zero offset checked at the end would
    // prove nothing.
    EXPECT_NE(first->GetNode().FindChild("Scroll")->GetLocalPosition().z, 0);
    autoplay.reset();  // nobody taps start on the fresh level
    Director().RetryStage();
    Steps(3);
    auto* again = Level();
    ASSERT_NE(again, nullptr);
    // The level must be a new one and not the old one wound back. Here first is an address to
    // compare, nothing more.
    EXPECT_NE(again, first);
    EXPECT_EQ(session->Resolve<ILevelService>().LevelIndex().Value(), 0);
    EXPECT_FLOAT_EQ(again->GetScrollSpeed(), speed0);
    EXPECT_FLOAT_EQ(again->GetNode().FindChild("Scroll")->GetLocalPosition().z, 0);
}

}  // namespace

namespace {

// The value the panel's first draw material holds, or -1 without one, which equals neither of the
// flags' values 0 and 1.
int PanelInt(BodyPanelRenderer& panel, int id) {
    const auto* m = panel.quadRenderer->GetDrawMaterial(0);
    return m ? m->GetInt(id) : -1;
}

}  // namespace

TEST_F(StageTest, AnOutlineTurningOnShowsTheRimOfThePlaceThePlayerStandsInAlready) {
    Start(Autoplay::Mode::Perfect);
    int outlined = 0, alreadyRight = 0;
    // Panels already judged. A panel is checked just once, in the frame its outline is first seen
    // on, so later frames, in which the player may have moved, don't count.
    std::vector<engine::Ref<BodyPanelRenderer>> seen;
    PlayUntil([&] {
        auto* level = Level();
        auto* player = Player();
        if (!level || !player) return recorder->GetStages().size() >= 2;
        for (auto& ref : level->GetBodyPanels()) {
            auto* panel = ref.Get();
            if (!panel || PanelInt(*panel, BodyPanelShaderParameter::Outline()) != 1) continue;
            if (std::any_of(seen.begin(), seen.end(), [&](auto& s) { return s.Get() == panel; })) continue;
            seen.emplace_back(panel);
            ++outlined;
            bool right = panel->IsInCorrectPosition(player->ActorTransform().GetPosition());
            alreadyRight += right;
            EXPECT_EQ(PanelInt(*panel, BodyPanelShaderParameter::ColorOk()), right ? 1 : 0)
                << "panel " << panel->PanelIndex() << " of stage " << recorder->GetStages().size() + 1;
        }
        return recorder->GetStages().size() >= 2;
    });
    EXPECT_GT(outlined, 0);
    // If the player never stood right at that moment, every comparison would be for 0, and a
    // ColorOk that never turned on would go unnoticed.
    EXPECT_GT(alreadyRight, 0) << "the case never came up";
}

TEST_F(StageTest, OnlyTheNextTwoWallsCarryTheirCoinLabel) {
    Start(Autoplay::Mode::Perfect);
    int checked = 0;
    PlayUntil([&] {
        auto* level = Level();
        if (!level || !level->player) return false;
        float playerZ = level->player->GetPosition().z;
        // Rebuilt and sorted by z on each frame, so the order in which the level lists its panels
        // doesn't matter.
        std::vector<BodyPanelRenderer*> ahead;
        for (auto& ref : level->GetBodyPanels())
            if (ref && ref->GetNode().GetPosition().z > playerZ) ahead.push_back(ref.Get());
        std::sort(ahead.begin(), ahead.end(),
                  [](auto* a, auto* b) { return a->GetNode().GetPosition().z < b->GetNode().GetPosition().z; });
        // With three walls ahead the labels must be shown, shown, hidden; with one left, shown.
        for (size_t i = 0; i < ahead.size(); ++i)
            EXPECT_EQ(ahead[i]->IsLabelShown(), i < 2) << "wall " << ahead[i]->PanelIndex() << ", " << i << " ahead";
        ++checked;
        // Stops at the first failed frame, or the same message could repeat for the rest of the
        // stage.
        return recorder->GetStages().size() >= 1 || ::testing::Test::HasFailure();
    });
    // Guards against passing with hardly a frame looked at.
    EXPECT_GT(checked, 100);
}
