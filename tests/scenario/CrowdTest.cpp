#include "tests/scenario/SceneFixture.h"

#include "game/actors/doppel/DoppelModel.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/doppel/DoppelTransformStrategy.h"
#include "game/actors/mate/MateCollision.h"
#include "game/actors/mate/MateIndicator.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/autoplay/Autoplay.h"
#include "game/directors/IGameStateDirector.h"
#include "game/directors/cycles/CycleMessages.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"
#include "game/levels/Markers.h"
#include "game/levels/bodypanels/BodyPanels.h"

#include "engine/animation/Animator.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <vector>

namespace {

using namespace poseway;

class CrowdTest : public SceneFixture {
protected:
    // Boots, moves on to `templateIndex` and plays it with the autoplay in `mode`.
    void StartAt(int templateIndex, Autoplay::Mode mode) {
        Boot();
        Steps(3);
        for (int i = 0; i < templateIndex; ++i) {
            Director().NextStage();
            Steps(3);
        }
        autoplay = std::make_unique<Autoplay>(*session, mode);
    }
    // Steps with the autoplay until `until` holds; says whether it did.
    template <class F>
    bool PlayUntil(F until, int maxFrames = 4000) {
        bool held = false;
        StepUntil([&] { return held = until(); }, maxFrames);
        return held;
    }
    // One drag through the real pointer path; `dx` pixels to the right move the player towards +x
    // (the touch area is the screen's 540 pixels: 135 pixels to a metre).
    void CrowdDrag(float dx) {
        float x = dx > 0 ? 100.0f : 500.0f;
        Drag({x, 600}, {x + dx, 600});
    }
    float PlayerX() { return Player()->Move().Transform().GetPosition().x; }
    DoppelPool& Doppels() { return *World().FindComponent<DoppelPool>(true); }
    MateView& Mates() { return *World().FindComponent<MateView>(true); }
    ShadowView& Shadow() { return *World().FindComponent<ShadowView>(true); }
    size_t FollowerCount() { return Doppels().GetInstances().size(); }
    // The mates of the current level in marker order, touched or not.
    std::vector<MatePrefab*> LevelMates() {
        std::vector<MatePrefab*> out;
        for (auto* marker : Level()->GetNode().GetComponentsInChildren<MateMarker>())
            if (auto* mate = marker->GetNode().GetComponentInChildren<MatePrefab>(true)) out.push_back(mate);
        return out;
    }
    bool IsRagdoll(DoppelPrefab& d) { return !d.GetModel()->BodyAnimator()->IsEnabled(); }

    std::unique_ptr<Autoplay> autoplay;
};

TEST_F(CrowdTest, EachMateWonAddsOneFollowerAtTheNextSlot) {
    StartAt(0, Autoplay::Mode::Perfect);
    ASSERT_TRUE(PlayUntil([&] { return Level() && Player() && Doppels().GetStrategy(); }));
    auto* level = Level();
    auto mates = LevelMates();
    ASSERT_EQ(mates.size(), 3u);
    EXPECT_EQ(Doppels().GetStrategy()->GetSlotCount(), 3);
    // Heard after the presenter has added the follower, before the column moves on.
    int won = 0;
    std::vector<glm::vec3> placedAt, slotAt;
    auto sub = engine::rx::Merge(World().FindComponent<PlayerPool>(true)->OnMateTrigger(), Doppels().OnMateSuccess())
                   .Subscribe([&](IMateTrigger* const&) {
                       ++won;
                       auto& list = Doppels().GetInstances();
                       placedAt.push_back(list.back()->GetNode().GetPosition());
                       slotAt.push_back(Doppels().GetStrategy()->GetPosition(static_cast<int>(list.size()) - 1));
                   });
    glm::quat startRotation = level->GetNode().FindChild("PlayerStart")->GetRotation();
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_TRUE(PlayUntil([&] { return FollowerCount() > k; })) << "follower " << k;
        EXPECT_EQ(FollowerCount(), k + 1);
        EXPECT_EQ(won, static_cast<int>(k + 1));
        auto& added = *Doppels().GetInstances()[k];
        ASSERT_EQ(placedAt.size(), k + 1);
        EXPECT_NEAR(placedAt[k].x, slotAt[k].x, 1e-5f);
        EXPECT_FLOAT_EQ(placedAt[k].z, -static_cast<float>(k + 1)) << "behind the player";
        EXPECT_GT(glm::abs(glm::dot(added.GetNode().GetRotation(), startRotation)), 0.9999f);
        // The won mate is gone from the course.
        Steps(1);
        EXPECT_EQ(Mates().GetInstances().size(), mates.size() - k - 1);
    }
    // In formation every follower stands on its own slot, once the steering stops.
    autoplay.reset();
    Steps(20);
    for (int i = 0; i < 2; ++i) {
        glm::vec3 p = Doppels().GetInstances()[static_cast<size_t>(i)]->GetNode().GetPosition();
        glm::vec3 slot = Doppels().GetStrategy()->GetPosition(i);
        EXPECT_NEAR(p.x, slot.x, 0.05f) << i;
        EXPECT_FLOAT_EQ(p.z, slot.z);
    }
}

TEST_F(CrowdTest, MateTouchedAtTheWrongRatioIsOnlySwitchedOffAndTheFollowerFindsItInactive) {
    // Template 1 has two mates six units apart: the first won, the second met off its ratio.
    StartAt(1, Autoplay::Mode::Perfect);
    ASSERT_TRUE(PlayUntil([&] { return Level() && Player(); }));
    auto mates = LevelMates();
    ASSERT_GE(mates.size(), 2u);
    engine::Ref<MatePrefab> second(mates[1]);
    ASSERT_TRUE(PlayUntil([&] { return FollowerCount() == 1; }));
    autoplay.reset();
    // Hard to the left edge: ratio 0 against the second mate's 0.3.
    CrowdDrag(-400);
    auto* collision = second->mateCollision.Get();
    ASSERT_TRUE(PlayUntil([&] { return !collision->IsTriggerActive(); }, 600));
    EXPECT_FALSE(collision->IsCorrectPose());
    EXPECT_FALSE(second->indicator->GetNode().GetComponent<engine::MeshRenderer>()->IsEnabled());
    // Still standing when the follower one unit ahead has passed its row, and no follower joined.
    ASSERT_TRUE(PlayUntil([&] { return !second || second->GetNode().GetPosition().z < -1.0f; }, 600));
    ASSERT_TRUE(second) << "a mate touched off its ratio stays until passed by";
    EXPECT_EQ(FollowerCount(), 1u);
    // The passed-by volume behind the player clears it.
    EXPECT_TRUE(PlayUntil([&] { return !second; }, 120));
    EXPECT_EQ(FollowerCount(), 1u);
}

TEST_F(CrowdTest, ColumnRipplesSlotJStartsJFramesAfterTheStep) {
    StartAt(0, Autoplay::Mode::Idle);
    ASSERT_TRUE(PlayUntil([&] { return log.Contains("Run"); }));
    autoplay.reset();
    Steps(60);  // the idle player rests at x = 0 and the column with it
    auto* strategy = Doppels().GetStrategy();
    ASSERT_NE(strategy, nullptr);
    ASSERT_EQ(strategy->GetSlotCount(), 3);
    std::vector<float> rest;
    for (int j = 0; j < 3; ++j) rest.push_back(strategy->GetPosition(j).x);
    float playerRest = PlayerX();
    std::vector<int> firstMove(3, -1);
    std::vector<std::vector<float>> xs(3);
    auto* events = World().GetModule<engine::EventSystem>();
    events->InjectPointerDown(0, {100, 600});
    Steps(1);
    events->InjectPointerMove(0, {100, 620});
    Steps(1);
    ASSERT_FLOAT_EQ(PlayerX(), playerRest) << "the begin sample moves nothing";
    events->InjectPointerMove(0, {300, 620});
    for (int f = 0; f < 40; ++f) {
        Steps(1);
        for (int j = 0; j < 3; ++j) {
            float x = strategy->GetPosition(j).x;
            xs[static_cast<size_t>(j)].push_back(x);
            if (firstMove[static_cast<size_t>(j)] < 0 && std::abs(x - rest[static_cast<size_t>(j)]) > 1e-5f)
                firstMove[static_cast<size_t>(j)] = f;
        }
    }
    events->InjectPointerUp(0, {300, 620});
    ASSERT_GT(PlayerX(), playerRest + 0.5f);
    ASSERT_GE(firstMove[0], 0);
    EXPECT_EQ(firstMove[1], firstMove[0] + 1);
    EXPECT_EQ(firstMove[2], firstMove[0] + 2);
    // Each slot lags the one before it while the ripple runs.
    for (int f = firstMove[2]; f < firstMove[2] + 10; ++f)
        for (size_t j = 1; j < 3; ++j) EXPECT_LT(xs[j][static_cast<size_t>(f)], xs[j - 1][static_cast<size_t>(f)]) << f;
}

TEST_F(CrowdTest, FollowerAtTheWrongPlaceIsKnockedDownByAPanelAndGoneTwoSecondsLater) {
    // The follower trails the player by a unit and walks much the same path, so only a hard swerve
    // just as the player goes through the hole takes it out of the hole before the panel reaches it.
    // Swerve a little later on each try, from well before the panel, until one such swerve does it.
    engine::Ref<DoppelPrefab> follower;
    engine::Ref<BodyPanelRenderer> panel;
    bool knocked = false;
    for (int attempt = 0; attempt < 16 && !knocked; ++attempt) {
        log.Clear();
        StartAt(0, Autoplay::Mode::Perfect);
        ASSERT_TRUE(PlayUntil([&] { return FollowerCount() == 1; }));
        follower = engine::Ref<DoppelPrefab>(Doppels().GetInstances()[0].Get());
        BodyPanelRenderer* next = nullptr;
        for (auto& ref : Level()->GetBodyPanels()) {
            float z = ref->GetNode().GetPosition().z;
            if (z > 1.5f && (!next || z < next->GetNode().GetPosition().z)) next = ref.Get();
        }
        ASSERT_NE(next, nullptr);
        panel = engine::Ref<BodyPanelRenderer>(next);
        const float steerAt = 1.5f - 0.1f * static_cast<float>(attempt);
        ASSERT_TRUE(PlayUntil([&] { return panel->GetNode().GetPosition().z < steerAt; }));
        autoplay.reset();
        float hole = panel->CorrectPosePosition().x;
        CrowdDrag(hole < 0 ? 400.0f : -400.0f);
        StepUntil([&] { return follower->IsDefeated() || panel->GetNode().GetPosition().z < -3; }, 120);
        // The player itself must have gone through: the run goes on.
        knocked = follower->IsDefeated() && !log.Contains("Finish") && !log.Contains("Fail");
    }
    ASSERT_TRUE(knocked) << "no swerve took the follower out of the hole while the player went through";
    EXPECT_FALSE(panel->IsInCorrectPosition(follower->GetNode().GetPosition()));
    EXPECT_EQ(FollowerCount(), 0u);
    EXPECT_TRUE(IsRagdoll(*follower));
    Steps(static_cast<int>(1.9f / kDt));
    ASSERT_TRUE(follower) << "still falling";
    EXPECT_EQ(follower->GetNode().GetParent(), &Doppels().GetNode());
    Steps(static_cast<int>(0.2f / kDt) + 1);
    EXPECT_FALSE(follower);
}

TEST_F(CrowdTest, FailRagdollsEveryFollowerInOneFrame) {
    StartAt(0, Autoplay::Mode::Perfect);
    ASSERT_TRUE(PlayUntil([&] { return FollowerCount() == 2; }));
    autoplay.reset();
    std::vector<engine::Ref<DoppelPrefab>> followers(Doppels().GetInstances().begin(), Doppels().GetInstances().end());
    Director().FailStage(std::make_shared<FailMessage>());
    EXPECT_EQ(FollowerCount(), 0u);
    for (auto& f : followers) {
        ASSERT_TRUE(f);
        EXPECT_TRUE(IsRagdoll(*f));
    }
    Steps(static_cast<int>(2.0f / kDt) + 2);
    for (auto& f : followers) EXPECT_FALSE(f);
}

TEST_F(CrowdTest, ReadyClearsTheFollowersAndTheShadowFigure) {
    StartAt(0, Autoplay::Mode::Perfect);
    ASSERT_TRUE(PlayUntil([&] { return FollowerCount() == 1; }));
    autoplay.reset();
    engine::Ref<DoppelPrefab> follower(Doppels().GetInstances()[0].Get());
    engine::Ref<ShadowPrefab> figure(Shadow().GetShadowInstance());
    ASSERT_TRUE(figure);
    Director().RetryStage();
    EXPECT_EQ(FollowerCount(), 0u);
    Steps(1);
    EXPECT_FALSE(follower);
    EXPECT_EQ(Doppels().GetNode().GetChildren().size(), 0u);
    Steps(3);
    EXPECT_FALSE(figure);
    // The rebuilt level has a fresh figure at its first marker.
    auto* fresh = Shadow().GetShadowInstance();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(Shadow().GetCurrentMarkerIndex(), 0);
    EXPECT_NE(fresh->GetNode().GetParent()->GetComponent<ShadowMarker>(), nullptr);
}

TEST_F(CrowdTest, ShadowFigureMovesOnAtEachFadeOutAndIsRemovedAfterTheLastMarker) {
    StartAt(0, Autoplay::Mode::Perfect);
    ASSERT_TRUE(PlayUntil([&] { return Level() && Player() && Shadow().GetShadowInstance(); }));
    auto markers = Level()->GetNode().GetComponentsInChildren<ShadowMarker>();
    ASSERT_EQ(markers.size(), 10u);
    engine::Ref<ShadowPrefab> figure(Shadow().GetShadowInstance());
    std::vector<int> visited{Shadow().GetCurrentMarkerIndex()};
    bool mirrored = true, parentRight = true;
    ASSERT_TRUE(PlayUntil(
        [&] {
            int m = Shadow().GetCurrentMarkerIndex();
            if (m != visited.back()) visited.push_back(m);
            if (!figure) return true;
            auto* parent = figure->GetNode().GetParent();
            if (m < 10 && parent != &markers[static_cast<size_t>(m)]->GetNode()) parentRight = false;
            if (std::abs(figure->GetNode().GetPosition().x - PlayerX()) > 1e-4f) mirrored = false;
            return false;
        },
        4000));
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(parentRight);
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(Shadow().GetShadowInstance(), nullptr);
}

TEST_F(CrowdTest, IndicatorFadesInSlowlyAndOutQuickly) {
    StartAt(0, Autoplay::Mode::Idle);
    ASSERT_TRUE(PlayUntil([&] { return log.Contains("Run"); }));
    autoplay.reset();
    Steps(30);
    auto mates = LevelMates();
    ASSERT_EQ(mates.size(), 3u);
    // The idle player stands on the last mate's ratio (0.5) from the start, yet nothing has lit up.
    for (auto* m : mates) EXPECT_EQ(m->indicator->GetMaterial()->GetColor(MateIndicator::ColorId()).w, 0.0f);
    engine::Ref<MateIndicator> indicator(mates[0]->indicator.Get());
    auto alpha = [&] { return indicator->GetMaterial()->GetColor(MateIndicator::ColorId()).w; };
    // Onto the first mate's ratio (x = -1.5 of +-2.5).
    CrowdDrag(-200);
    ASSERT_TRUE(StepUntil([&] { return indicator->isCorrectPose.Value(); }, 20) < 20);
    float start = alpha();
    Steps(15);
    float half = alpha();
    Steps(17);
    ASSERT_TRUE(indicator->isCorrectPose.Value()) << "the player left the mate's ratio within the fade";
    EXPECT_LT(start, 0.1f);
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.95f);
    EXPECT_NEAR(alpha(), 1.0f, 1e-4f);
    CrowdDrag(300);
    ASSERT_TRUE(StepUntil([&] { return !indicator->isCorrectPose.Value(); }, 20) < 20);
    Steps(2);
    float out = alpha();
    Steps(6);
    EXPECT_GT(out, 0.0f);
    EXPECT_LT(out, 1.0f);
    EXPECT_EQ(alpha(), 0.0f);
    ASSERT_TRUE(indicator) << "the mate is still far ahead";
}

}  // namespace
