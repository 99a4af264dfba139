// The answers to the game's events on the real scene: each wall passed, mate
// won, follower knocked down and hit is answered in the frame it happens.
#include "tests/scenario/SceneFixture.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/player/PlayerPool.h"
#include "game/cameras/CameraKick.h"
#include "game/effects/EventAnswers.h"
#include "game/effects/WorldEffect.h"
#include "game/machines/MainCamera.h"
#include "game/machines/ui/PopWordLayer.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/rx/Observable.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace poseway;

// The helpers look their components up in the world at each call and keep no pointers between
// frames. They need the scene to be there, so each test calls Boot first.
class AnswerTest : public SceneFixture {
protected:
    // The answer effects of a template (by its root's name) playing now, with particles out.
    std::vector<engine::Node*> Playing(const std::string& name) {
        std::vector<engine::Node*> out;
        // Effects are direct children of the WorldEffect node. A matching name is not enough: an
        // inactive effect, or one with no particles out, is passed over, so the size of the result
        // is the number of effects playing at this moment.
        for (auto& child : World().FindComponent<WorldEffect>(true)->GetNode().GetChildren()) {
            auto* p = child->GetComponent<engine::ParticleSystem>();
            if (child->GetName() == name && child->IsActiveSelf() && p && p->GetParticleCount() > 0)
                out.push_back(child.get());
        }
        return out;
    }
    std::vector<PopWord*> Words() { return World().FindComponent<PopWordLayer>(true)->GetPlayingWords(); }
    CameraKick& Kick() { return *World().FindComponent<CameraKick>(true); }
    // Where a world point lands on the screen, in the pop layer's units.
    glm::vec2 OnLayer(glm::vec3 world) {
        auto* screen = World().GetModule<engine::Screen>();
        // The point goes from world to screen pixels through the main camera, then into the
        // layer's local space, where it can be compared with a word's anchoredPosition.
        glm::vec3 s = FindMainCamera(World())->WorldToScreenPoint(world, {screen->GetWidth(), screen->GetHeight()});
        glm::vec2 local;
        World().FindComponent<PopWordLayer>(true)->GetComponent<engine::RectTransform>()->ScreenPointToLocalPoint(
            glm::vec2(s), local);
        return local;
    }
    DoppelPool& Doppels() { return *World().FindComponent<DoppelPool>(true); }
};

TEST_F(AnswerTest, PerfectStageAnswersEachOfItsTenWallsInTheFrameOfItsPass) {
    Boot();
    Autoplay play(*session, Autoplay::Mode::Perfect);
    std::vector<PassPanelInfo> passes;
    auto sub = World().FindComponent<PlayerPool>(true)->OnPassPanel().Subscribe(
        [&](const PassPanelInfo& p) { passes.push_back(p); });
    std::vector<float> scales;
    std::vector<std::string> words;
    // The tick limit ends the loop if the finish never comes; the count of passes below then fails
    // instead of the test hanging.
    while (!log.Contains("Finish") && ticks < 6000) {
        // A pass is recognised by the list growing during one Frame, so everything checked below
        // must already have happened in that same frame.
        size_t before = passes.size();
        // Where the word belongs, seen as the frame of the pass begins.
        Frame();
        if (passes.size() == before) continue;
        ASSERT_EQ(passes.size(), before + 1) << "one wall a frame";
        const PassPanelInfo& pass = passes.back();
        // Panels are numbered from 0 in the order they are passed, so the index equals the number
        // of passes before this one.
        EXPECT_EQ(pass.PanelIndex(), static_cast<int>(before));
        EXPECT_LT(pass.OffCentre(), 1.0f);
        auto bursts = Playing("WallPassAnswer");
        ASSERT_EQ(bursts.size(), 1u) << "wall " << before;
        EXPECT_NEAR(bursts[0]->GetPosition().x, pass.HolePosition().x, 1e-3f) << "at the hole";
        auto shown = Words();
        ASSERT_FALSE(shown.empty()) << "wall " << before;
        PopWord* word = shown.back();
        EXPECT_FALSE(word->GetLook().word.empty());
        // Over the hole (as the camera saw it a frame ago), or as near as keeps the whole word on the screen.
        auto* rect = word->GetComponent<engine::RectTransform>();
        // This is the furthest a word's centre may lie from the middle with its whole width still
        // inside 540 units either way. A word 300 wide at scale 1.2 takes 180 on each side, so its
        // x is held within -360 and 360. The clamp below needs this to be zero or more.
        float edge = 540 - rect->sizeDelta.x * word->GetLook().scale * 0.5f;
        float over = OnLayer(pass.HolePosition() + glm::vec3(0, 3.6f, 0)).x;
        // The tolerance covers the camera's movement in one frame, as the word was placed with the
        // earlier view and the expected place is worked out with the present one.
        EXPECT_NEAR(rect->anchoredPosition.x, std::clamp(over, -edge, edge), 12.0f) << "wall " << before;
        EXPECT_TRUE(Kick().IsKicking()) << "wall " << before;
        scales.push_back(word->GetLook().scale);
        words.push_back(word->GetLook().word);
    }
    ASSERT_EQ(passes.size(), 10u);
    EXPECT_EQ(World().FindComponent<EventAnswers>(true)->GetStreak(), 10) << "the perfect runner passes dead centre";
    // The answer grows with the streak, and says so in other words.
    for (size_t i = 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1]) << "wall " << i;
    // The loop above accepts equal neighbours, so this asks for real growth between the first wall
    // and the last.
    EXPECT_GT(scales.back(), scales.front());
    EXPECT_NE(words.front(), words.back());
}

TEST_F(AnswerTest, MateWonPopsAWordAndHeartsWhereTheMateStood) {
    Boot();
    Autoplay play(*session, Autoplay::Mode::Perfect);
    std::vector<glm::vec3> won;
    // A mate can be won through the player or through a follower. Both streams carry the same
    // trigger type, so merging them catches whichever comes first.
    auto sub = engine::rx::Merge(World().FindComponent<PlayerPool>(true)->OnMateTrigger(), Doppels().OnMateSuccess())
                   .Subscribe([&](IMateTrigger* const& m) {
                       // The position is copied during the event, so the comparison below does not
                       // depend on what becomes of the mate afterwards. The cast relies on each
                       // trigger also being a Component.
                       won.push_back(dynamic_cast<engine::Component*>(m)->GetNode().GetPosition());
                   });
    StepUntil([&] { return !won.empty(); });
    ASSERT_EQ(won.size(), 1u);
    auto hearts = Playing("MateWonAnswer");
    ASSERT_EQ(hearts.size(), 1u);
    EXPECT_NEAR(hearts[0]->GetPosition().x, won[0].x, 1e-3f);
    auto shown = Words();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back()->GetLook().word, "+1");
}

TEST_F(AnswerTest, FailPuffsEveryFollowerAndShakesTheCamera) {
    Boot();
    {
        // Autoplay lives only inside this block, until there are two followers; the failure is
        // then raised by hand.
        Autoplay play(*session, Autoplay::Mode::Perfect);
        StepUntil([&] { return Doppels().GetInstances().size() == 2; });
    }
    ASSERT_EQ(Doppels().GetInstances().size(), 2u);
    // The camera must be still beforehand, or the last check would not show that the failure shook
    // it.
    ASSERT_FALSE(Kick().IsShaking());
    Director().FailStage(std::make_shared<FailMessage>());
    Frame();
    // One puff is expected for each of the two followers, but a single hit for the whole failure.
    EXPECT_EQ(Playing("FollowerDownAnswer").size(), 2u);
    EXPECT_EQ(Playing("HitAnswer").size(), 1u);
    EXPECT_TRUE(Kick().IsShaking());
}

TEST_F(AnswerTest, WallStopShakesTheCameraOffTheBrainsPose) {
    Boot();
    Autoplay play(*session, Autoplay::Mode::Idle);
    StepUntil([&] { return log.Contains("Finish"); });
    ASSERT_TRUE(log.Contains("Finish"));
    EXPECT_EQ(Playing("HitAnswer").size(), 1u);
    EXPECT_TRUE(Kick().IsShaking());
    Frame();
    auto* brain = World().FindComponent<engine::CameraBrain>(true);
    // GetPose gives the pose without the shake, while the node carries the shake on top of it, so
    // the distance between them is the shake's offset.
    EXPECT_GT(glm::distance(brain->GetNode().GetPosition(), brain->GetPose().position), 1e-3f) << "shaken";
    Steps(60);
    EXPECT_FALSE(Kick().IsKicking());
    // The comparison is exact on purpose: once the kick is over, no remainder of the offset may
    // stay on the node.
    EXPECT_EQ(brain->GetNode().GetPosition(), brain->GetPose().position) << "and still again";
}

TEST_F(AnswerTest, NoParticlePopOrLabelOfTheFirstStageLivesAtTheSecondStagesReady) {
    Boot();
    // Refs are kept instead of raw pointers because the labels are expected to be destroyed, and a
    // Ref can still be tested after that.
    std::vector<engine::Ref<engine::TextMesh>> labels;
    size_t particles = 0;
    {
        Autoplay play(*session, Autoplay::Mode::Perfect);
        StepUntil([&] { return log.Contains("Result"); });
        ASSERT_TRUE(log.Contains("Result"));
        // The labels are gathered at the first Result, before the second stage is created, so that
        // stage's own labels are not among them.
        for (auto* label : World().FindComponents<engine::TextMesh>(true)) labels.emplace_back(label);
        for (auto* p : World().FindComponents<engine::ParticleSystem>(true)) particles += p->GetParticleCount();
        // Through the result panel to Next, with the fireworks still going.
        StepUntil([&] { return log.Count("Ready") == 2; });
        ASSERT_EQ(log.Count("Ready"), 2);
    }
    // Without labels and particles to begin with, the checks below would pass without having
    // tested anything.
    ASSERT_FALSE(labels.empty());
    ASSERT_GT(particles, 0u) << "fireworks over the finish";
    StepUntil([&] { return log.Count("LevelCreated") == 2; });
    ASSERT_EQ(log.Count("LevelCreated"), 2);
    // Watching 30 frames also catches a burst or a word that starts late, not just one left over
    // at the first frame.
    for (int frame = 0; frame < 30; ++frame) {
        for (auto& label : labels) EXPECT_FALSE(label) << "a label of the first stage, frame " << frame;
        for (auto* p : World().FindComponents<engine::ParticleSystem>(true))
            EXPECT_EQ(p->GetParticleCount(), 0u) << p->GetNode().GetName() << ", frame " << frame;
        EXPECT_TRUE(Words().empty()) << "frame " << frame;
        // One bad frame is enough; stopping here keeps the same failure from being reported for
        // each remaining frame.
        if (HasFailure()) break;
        Frame();
    }
}

}  // namespace
