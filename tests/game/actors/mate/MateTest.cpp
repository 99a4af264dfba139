/*
 * Checks mates from the ring mesh and the fading indicator up to runners winning them. The
 * fixtures build on one another: MateViewTest places mates from a template at markers on a course,
 * and MateRunnersTest adds a column of followers for them to meet. Each mate hangs under its
 * marker, so scrolling the course carries it into the runners. The player's ratio goes to the
 * view, which marks the matching mates, and to the pool, which moves the column. The first contact
 * then decides whether the mate is won or switched off.
 */
#include "tests/game/actors/CrowdTestWorld.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/mate/GroundRing.h"
#include "game/actors/mate/MateCollision.h"
#include "game/actors/mate/MateIndicator.h"
#include "game/actors/mate/MateModel.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/actors/mate/MateView.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/animation/MeshData.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

using namespace crowd_test;

namespace {

TEST(GroundRing, IsABandOnTheGroundSeenFromAbove) {
    for (float width : {0.1f, 0.24f, 0.9f}) {
        auto mesh = GroundRing::GetMesh(width);
        ASSERT_FALSE(mesh->indices.empty());
        for (auto& p : mesh->positions) {
            EXPECT_EQ(p.y, 0);
            float r = glm::length(glm::vec2(p.x, p.z));
            // A vertex lies on the outer circle or the inner one, and the width is a share of the
            // outer radius: 0.24 puts the inner circle at 0.5 * 0.76 = 0.38.
            EXPECT_TRUE(std::abs(r - 0.5f) < 1e-5f || std::abs(r - 0.5f * (1 - width)) < 1e-5f) << r;
        }
        // A front face seen from above: in left-handed numbers its edges' cross points down.
        for (size_t t = 0; t + 2 < mesh->indices.size(); t += 3) {
            const auto& i = mesh->indices;
            glm::vec3 n = glm::cross(mesh->positions[i[t + 1]] - mesh->positions[i[t]],
                                     mesh->positions[i[t + 2]] - mesh->positions[i[t]]);
            ASSERT_LT(n.y, 0) << "triangle " << t / 3 << " of width " << width;
        }
        // Compares pointers: a second request for a width must return the same mesh, not an equal
        // one.
        EXPECT_EQ(GroundRing::GetMesh(width), mesh) << "shared";
    }
}

// The indicator alone, on a node wired by hand.
struct MateIndicatorTest : ::testing::Test {
    engine::World world;
    MateIndicator* indicator = nullptr;
    engine::MeshRenderer* renderer = nullptr;
    const glm::vec4 color{0.2f, 0.9f, 0.4f, 0.8f};
    // Hides the 0.02 of the shared header inside this fixture, where the half-way and end points
    // of a fade must fall on whole frames.
    static constexpr float kDt = 1 / 32.0f;  // exact in binary, so that 16 frames are 0.5 s

    void SetUp() override {
        auto& node = world.CreateNode("Indicator");
        auto shared = std::make_shared<engine::Material>();
        shared->SetColor(MateIndicator::ColorId(), color);
        sharedMaterial = shared;
        world.BeginBatch();
        renderer = &node.AddComponent<engine::MeshRenderer>();
        renderer->material = shared;
        indicator = &node.AddComponent<MateIndicator>();
        world.EndBatch();
        // Called by hand because no mate prefab exists here to do it.
        indicator->Initialize();
        Run(1);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) world.Step(kDt);
    }
    // Reads the indicator's own material, while sharedMaterial keeps the one it was copied from
    // for comparison.
    glm::vec4 Color() const { return indicator->GetMaterial()->GetColor(MateIndicator::ColorId()); }
    float Alpha() const { return Color().w; }

    std::shared_ptr<const engine::Material> sharedMaterial;
};

TEST_F(MateIndicatorTest, StartsInvisibleOnItsOwnCopyOfTheMaterial) {
    // The colour comes from the shared material, but its alpha of 0.8 gives way to 0.
    EXPECT_EQ(Color(), glm::vec4(0.2f, 0.9f, 0.4f, 0));
    EXPECT_EQ(sharedMaterial->GetColor(MateIndicator::ColorId()), color) << "other mates keep theirs";
}

TEST_F(MateIndicatorTest, FadesInOverHalfASecondAndOutInATenth) {
    indicator->isCorrectPose.SetValue(true);
    // Setting the flag starts the fade, but the alpha moves only when the world steps.
    EXPECT_EQ(Alpha(), 0);
    Run(8);
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    Run(8);
    // Fully lit means alpha 1, not the 0.8 of the material.
    EXPECT_EQ(Color(), glm::vec4(0.2f, 0.9f, 0.4f, 1));
    Run(4);
    EXPECT_EQ(Alpha(), 1) << "stays lit";

    indicator->isCorrectPose.SetValue(false);
    EXPECT_EQ(Alpha(), 1);
    Run(2);  // 1/16 s
    EXPECT_GT(Alpha(), 0);
    EXPECT_LT(Alpha(), 1);
    // Four frames in all are 0.125 s, just past the tenth of a second.
    Run(2);
    EXPECT_EQ(Color(), glm::vec4(0.2f, 0.9f, 0.4f, 0));
}

TEST_F(MateIndicatorTest, AReversalHalfWayRestartsFromTheFixedStartColour) {
    indicator->isCorrectPose.SetValue(true);
    Run(8);
    ASSERT_LT(Alpha(), 1);
    indicator->isCorrectPose.SetValue(false);
    EXPECT_EQ(Alpha(), 1) << "from fully opaque, not from where the fade-in stood";
    Run(4);
    EXPECT_EQ(Alpha(), 0);
    // The fade-in had 8 frames left when it was cut off, so 16 frames would be enough for it to
    // show again.
    Run(16);
    EXPECT_EQ(Alpha(), 0) << "the killed fade-in does not come back";
}

TEST_F(MateIndicatorTest, DeactivatedItHidesAndFadesNoMoreButKeepsItsFlag) {
    indicator->Deactivate();
    EXPECT_FALSE(renderer->IsEnabled());
    // The flag still takes the value, but it no longer starts a fade.
    indicator->isCorrectPose.SetValue(true);
    EXPECT_TRUE(indicator->isCorrectPose.Value());
    Run(20);
    EXPECT_EQ(Alpha(), 0);
}

// Mates placed by the view at markers on a course that scrolls towards the runners.
class MateViewTest : public CrowdContentFixture {
protected:
    void SetUp() override {
        CrowdContentFixture::SetUp();
        course = &world.CreateNode("Course");
        auto& viewNode = world.CreateNode("MateView");
        world.BeginBatch();
        view = &viewNode.AddComponent<MateView>();
        view->matePrefab = Load("mate.json");
        world.EndBatch();
        Run(1);
    }
    // Markers become children of the course, in the order given, so marker i is the course's child
    // i as long as this runs once. Their places equal world places while the course is still at
    // the origin.
    void Initialize(std::vector<glm::vec3> places) {
        std::vector<engine::Ref<MateMarker>> markers;
        for (auto& p : places) {
            auto& node = world.CreateNode("MateMarker", course);
            node.SetLocalPosition(p);
            markers.emplace_back(&node.AddComponent<MateMarker>());
        }
        view->Initialize(InitializeMateInfo(horizontal, markers));
    }
    MatePrefab& Mate(size_t i) { return *view->GetInstances().at(i); }
    bool IsCorrect(size_t i) { return Mate(i).IsCorrectPose()->Value(); }
    // Moves the course towards -z, one fixed step per frame.
    void Scroll(float distance, float perFrame = 0.1f) {
        // The small slack keeps rounding in the running sum from adding a frame, so 6.5 is 65
        // steps. A step of 0.1 is well below the depth of the volumes, so none is jumped over.
        for (float d = 0; d < distance - 1e-4f; d += perFrame) {
            course->SetPosition(course->GetPosition() - glm::vec3(0, 0, perFrame));
            Run(1);
        }
    }

    engine::Node* course = nullptr;
    MateView* view = nullptr;
};

TEST_F(MateViewTest, OneMatePerMarkerFrozenInTheWalkFrameOfItsRatio) {
    Initialize({{-3, 0, 10}, {-1, 0, 20}, {0.6f, 0, 30}, {5, 0, 40}});
    ASSERT_EQ(view->GetInstances().size(), 4u);
    // The ratio is (x + 2) / 4, clamped to the course: -1 gives 0.25 and 0.6 gives 0.65, while -3
    // and 5 lie beyond the edges and give 0 and 1.
    const float ratios[] = {0, 0.25f, 0.65f, 1};
    for (size_t i = 0; i < 4; ++i) {
        auto& mate = Mate(i);
        EXPECT_EQ(mate.GetNode().GetParent(), &course->GetChild(i));
        EXPECT_NEAR(mate.TargetPositionRatio(), ratios[i], 1e-6f);
        EXPECT_NEAR(mate.mateCollision->TargetPositionRatio(), ratios[i], 1e-6f);
        EXPECT_EQ(mate.TargetActor(), ActorType::Mate);
        auto* animator = mate.GetModel()->BodyAnimator();
        // Speed 0 holds the pose, which is why the time is unchanged after the 30 frames below.
        EXPECT_EQ(animator->GetSpeed(), 0);
        EXPECT_EQ(animator->GetCurrentStateName(0), "Walk");
        EXPECT_NEAR(animator->GetCurrentNormalizedTime(0), ratios[i], 1e-6f);
        EXPECT_FLOAT_EQ(mate.mateCollision->GetNode().GetLocalScale().x, 4) << "the volume spans the course";
        EXPECT_TRUE(mate.mateCollision->IsTriggerActive());
    }
    Run(30);
    EXPECT_NEAR(Mate(1).GetModel()->BodyAnimator()->GetCurrentNormalizedTime(0), 0.25f, 1e-6f) << "frozen";
}

TEST_F(MateViewTest, AFreshMateStaysDarkUntilThePlayersRatioChanges) {
    Initialize({{0, 0, 10}});  // ratio 0.5, where the player's ratio already stands
    Run(30);
    EXPECT_FALSE(IsCorrect(0));
    // 0.52 is just 0.02 from the mate's 0.5. The mate matched before this as well, but the ratio
    // it starts with does not count as a change.
    view->UpdateMove(0.52f);
    EXPECT_TRUE(IsCorrect(0));
}

struct ThresholdCase {
    float playerRatio;
    bool correct;
};

class MateThresholdTest : public MateViewTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(MateThresholdTest, MatchesOnlyStrictlyWithinTheThreshold) {
    Initialize({{-3, 0, 10}, {2, 0, 20}});  // ratios 0 and 1
    // An intermediate value that none of the cases uses, so the next call is a real change in each
    // of them, even for 0.5, where the ratio starts.
    view->UpdateMove(0.3f);
    view->UpdateMove(GetParam().playerRatio);
    EXPECT_EQ(IsCorrect(0), GetParam().correct);
    EXPECT_FALSE(IsCorrect(1));
}

INSTANTIATE_TEST_SUITE_P(Ratios, MateThresholdTest,
                         ::testing::Values(ThresholdCase{0, true}, ThresholdCase{0.0999f, true},
                                           ThresholdCase{0.1f, false}, ThresholdCase{0.5f, false}));

TEST_F(MateViewTest, ALevelWithoutMarkersHasNoMates) {
    Initialize({{0, 0, 10}});
    // Initializing again must clear the mate from the first call, and the move below must cope
    // with an empty list.
    Initialize({});
    EXPECT_TRUE(view->GetInstances().empty());
    view->UpdateMove(0.9f);
}

// Two followers in the column (slot 0 at z = -1, slot 1 at z = -2) meet one mate.
class MateRunnersTest : public MateViewTest {
protected:
    void SetUp() override {
        MateViewTest::SetUp();
        auto& start = world.CreateNode("PlayerStart");
        auto& poolNode = world.CreateNode("DoppelPool");
        world.BeginBatch();
        pool = &poolNode.AddComponent<DoppelPool>();
        pool->doppelPrefab = Load("doppel.json");
        world.EndBatch();
        Run(1);
        pool->LevelCreatedInitialize(InitializeDoppelInfo(horizontal, &start, 3));
        pool->AddDoppel();
        pool->AddDoppel();
        // The subscription is a member so that it lasts for the test. It is declared after winners
        // and so ends before the list it writes to is destroyed.
        won = pool->OnMateSuccess().Subscribe([this](IMateTrigger* const& m) { winners.push_back(m); });
        Initialize({{1, 0, 6}});  // ratio 0.75
        // A plain pointer, which is compared by address but not followed once the mate is gone.
        // The Ref in mateNode is what tells whether it still exists.
        trigger = Mate(0).mateCollision.Get();
        mateNode = &Mate(0).GetNode();
    }
    // What the actor presenter does with each player move.
    void PlayerAt(float ratio) {
        view->UpdateMove(ratio);
        pool->UpdateMove(ratio);
    }

    DoppelPool* pool = nullptr;
    std::vector<IMateTrigger*> winners;
    engine::rx::Subscription won;
    MateCollision* trigger = nullptr;
    engine::Ref<engine::Node> mateNode;
};

TEST_F(MateRunnersTest, TheFirstRunnerInTheMatchingPoseWinsTheMateOnce) {
    PlayerAt(0.8f);
    // The row goes from z = 6 to -0.5. With half its depth, 0.25, it reaches -0.75 and so overlaps
    // slot 0's box, which begins at -0.7, but is still far from slot 1's at -1.7.
    Scroll(6.5f);  // the row reaches slot 0 (z = -1) first
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(winners[0], static_cast<IMateTrigger*>(trigger));
    EXPECT_FALSE(mateNode) << "won: gone";
    EXPECT_TRUE(view->GetInstances().empty());
    // Carries the row's place past slot 1 as well, where a mate that was still there could be won
    // a second time.
    Scroll(3);
    EXPECT_EQ(winners.size(), 1u);
}

TEST_F(MateRunnersTest, TheFirstRunnerInTheWrongPoseSwitchesItOffForGood) {
    // 0.5 is 0.25 away from the mate's 0.75, well outside the threshold.
    PlayerAt(0.5f);
    Scroll(6.5f);  // slot 0 touches it
    ASSERT_TRUE(mateNode);
    EXPECT_FALSE(trigger->IsTriggerActive());
    EXPECT_FALSE(Mate(0).indicator->GetNode().GetComponent<engine::MeshRenderer>()->IsEnabled());
    // The pose is right from here on, so the trigger being off is the only thing that keeps the
    // second runner from winning.
    PlayerAt(0.75f);  // matching now, as slot 1 reaches the row
    Scroll(2);
    EXPECT_TRUE(winners.empty()) << "the second runner finds the trigger off";
    EXPECT_TRUE(mateNode) << "it stays on the course";
    EXPECT_EQ(view->GetInstances().size(), 1u);

    auto& sweeper = world.CreateNode("PassedBy");
    // Stands behind both runners, and its width of 8 covers the whole course. The mate is at z =
    // -2.5 now and meets the volume at about -3.5, which shows that a switched-off mate can still
    // be cleared.
    sweeper.SetPosition({0, 1, -4});
    auto& box = sweeper.AddComponent<engine::BoxCollider>();
    box.size = {8, 2, 0.5f};
    box.isTrigger = true;
    sweeper.AddComponent<PassedByTrigger>();
    Scroll(6);  // reaches the passed-by volume
    EXPECT_FALSE(mateNode);
    EXPECT_TRUE(view->GetInstances().empty());
}

TEST_F(MateRunnersTest, APassedByVolumeClearsAnUntouchedMateToo) {
    auto& sweeper = world.CreateNode("PassedBy");
    sweeper.SetPosition({0, 1, 4});  // met before any runner
    auto& box = sweeper.AddComponent<engine::BoxCollider>();
    box.size = {8, 2, 0.5f};
    box.isTrigger = true;
    sweeper.AddComponent<PassedByTrigger>();
    // Takes the mate from z = 6 to 3.5. It touches the volume at about 4.5, long before slot 0 at
    // -1, so no runner has a chance to win it.
    Scroll(2.5f);
    EXPECT_FALSE(mateNode);
    EXPECT_TRUE(view->GetInstances().empty());
    EXPECT_TRUE(winners.empty());
}

}  // namespace
