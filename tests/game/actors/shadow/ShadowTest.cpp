/*
 * Runs ShadowView with loaded game content and follows one figure down a course. NewCourse builds
 * markers and hands them to the view, which puts the figure under the first; Scroll moves the
 * course towards -z frame by frame until the figure meets a fade-out volume and goes on to the
 * next marker or, after the last, is removed. On the way the tests compare the figure's x,
 * rotation and pose with the player node and check when it is hidden. Collisions and mirroring are
 * worked out as frames run, so a move is followed by Run before its result is read.
 */
#include "tests/game/actors/CrowdTestWorld.h"

#include "game/actors/shadow/ShadowModel.h"
#include "game/actors/shadow/ShadowPrefab.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

using namespace crowd_test;

namespace {

// Shadow markers along a course that scrolls towards -z through one fade-out volume at z = 0.
class ShadowTest : public CrowdContentFixture {
protected:
    void SetUp() override {
        CrowdContentFixture::SetUp();
        player = &world.CreateNode("Player");
        player->SetPosition({0.8f, 0, -1});
        player->SetRotation(glm::angleAxis(0.4f, glm::vec3(0, 1, 0)));
        auto& fade = world.CreateNode("FadeOut");
        fade.SetPosition({0, 1, 0});
        auto& box = fade.AddComponent<engine::BoxCollider>();
        // The volume spans z from -0.25 to 0.25, twice the 0.25 that a course scrolls per frame by
        // default, so a figure cannot pass it between two frames.
        box.size = {8, 2, 0.5f};
        box.isTrigger = true;
        fade.AddComponent<FadeOutTrigger>();

        auto& viewNode = world.CreateNode("ShadowView");
        world.BeginBatch();
        view = &viewNode.AddComponent<ShadowView>();
        view->shadowPrefab = Load("shadow_figure.json");
        view->replaceMaterial = LoadAsset<engine::Material>("shadow.json");
        world.EndBatch();
        view->SetPlayerTransform(player);
        Run(1);
    }
    // The markers are children of the course, so moving the course carries them and the figure
    // under one of them. The list is refilled on each call, so its indexes refer to the newest
    // course.
    engine::Node& NewCourse(std::vector<float> markerZ) {
        auto& course = world.CreateNode("Course");
        markers.clear();
        for (float z : markerZ) {
            auto& node = world.CreateNode("ShadowMarker", &course);
            node.SetLocalPosition({0, 0.5f, z});
            markers.emplace_back(&node.AddComponent<ShadowMarker>());
        }
        view->LevelCreatedInitialize(InitializeShadowInfo(horizontal, markers));
        return course;
    }
    void Scroll(engine::Node& course, float distance, float perFrame = 0.25f) {
        for (float d = 0; d < distance - 1e-4f; d += perFrame) {
            course.SetPosition(course.GetPosition() - glm::vec3(0, 0, perFrame));
            Run(1);
        }
    }
    ShadowPrefab* Figure() const { return view->GetShadowInstance(); }
    float Pose() const { return Figure()->GetModel()->BodyAnimator()->GetCurrentNormalizedTime(0); }

    engine::Node* player = nullptr;
    ShadowView* view = nullptr;
    std::vector<engine::Ref<ShadowMarker>> markers;
};

TEST_F(ShadowTest, TheFigureStandsAtTheFirstMarkerDrawnWhollyInTheReplacementMaterial) {
    NewCourse({10, 30});
    ASSERT_NE(Figure(), nullptr);
    EXPECT_EQ(Figure()->GetNode().GetParent(), &markers[0]->GetNode());
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 0);
    auto renderers = Figure()->GetNode().GetComponentsInChildren<engine::MeshRenderer>();
    ASSERT_EQ(renderers.size(), 2u);
    size_t slots = 0;
    for (auto* r : renderers)
        for (auto& m : r->GetSharedMaterials()) {
            EXPECT_EQ(m, view->replaceMaterial);
            ++slots;
        }
    EXPECT_EQ(slots, 3u);
}

TEST_F(ShadowTest, EveryFrameItTakesThePlayersXRotationAndPoseKeepingItsOwnHeightAndDepth) {
    auto& course = NewCourse({10, 30});
    course.SetPosition({0, 0, -2});
    Run(1);
    glm::vec3 p = Figure()->GetNode().GetPosition();
    EXPECT_FLOAT_EQ(p.x, 0.8f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);
    EXPECT_FLOAT_EQ(p.z, 8);
    // A quaternion and its negation are the same rotation, so the dot product is compared without
    // its sign.
    EXPECT_NEAR(std::abs(glm::dot(Figure()->GetNode().GetRotation(), player->GetRotation())), 1, 1e-5f);
    EXPECT_EQ(Figure()->GetModel()->BodyAnimator()->GetCurrentStateName(0), "MusclePose");
    EXPECT_NEAR(Pose(), 0.7f, 1e-6f);

    // Player x and expected pose, which is (x + 2) / 4 held between 0 and 1: 1 gives 0.75, while
    // -5 and 2.5 stop at the ends. The 0.7 above comes from x = 0.8 in the same way.
    const float places[][2] = {{-2, 0}, {-5, 0}, {1, 0.75f}, {2.5f, 1}};
    for (const auto& place : places) {
        player->SetPosition({place[0], 0, -1});
        Run(1);
        EXPECT_FLOAT_EQ(Figure()->GetNode().GetPosition().x, place[0]);
        EXPECT_NEAR(Pose(), place[1], 1e-6f) << "player at x " << place[0];
    }
}

TEST_F(ShadowTest, EachFadeOutVolumeMovesItOnAndTheLastRemovesIt) {
    auto& course = NewCourse({10, 30, 50});
    // A Ref to the node tells moving from rebuilding: it must stay valid through both jumps and go
    // false once the node is destroyed.
    engine::Ref<engine::Node> figure(&Figure()->GetNode());
    Scroll(course, 8);
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 0) << "not there yet";
    // 11 in total puts the first marker at z = -1, behind the volume; the second is then at 19.
    Scroll(course, 3);
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 1);
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->GetParent(), &markers[1]->GetNode());
    EXPECT_NEAR(figure->GetLocalPosition().x, 0.8f, 1e-5f);
    EXPECT_NEAR(figure->GetLocalPosition().z, 0, 1e-5f);
    EXPECT_NEAR(figure->GetPosition().z, 30 + course.GetPosition().z, 1e-4f);

    Scroll(course, 20);
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 2);
    EXPECT_EQ(figure->GetParent(), &markers[2]->GetNode());
    Scroll(course, 20);
    EXPECT_EQ(Figure(), nullptr) << "after the last marker";
    Run(1);
    EXPECT_FALSE(figure);
    EXPECT_EQ(markers[2]->GetNode().GetChildCount(), 0u);
    Run(5);  // mirroring nothing
}

TEST_F(ShadowTest, ItIsHiddenFromJustBeforeThePlayerUntilItMovesOn) {
    // As in a level: the player ahead of the fade-out volume, which the figure meets after passing it.
    player->SetPosition({0.8f, 0, 2});
    auto& course = NewCourse({10, 30});
    auto shown = [&] {
        auto renderers = Figure()->GetNode().GetComponentsInChildren<engine::MeshRenderer>();
        int on = 0;
        for (auto* r : renderers) on += r->IsEnabled();
        EXPECT_TRUE(on == 0 || on == static_cast<int>(renderers.size())) << "the body shows whole or not at all";
        return on > 0;
    };
    // Scrolled so far, the figure stands 8 minus that before the player.
    const std::pair<float, bool> steps[] = {{6, true}, {0.5f, true}, {1, false}, {1, false}, {0.5f, false}};
    // The steps leave the figure 2, 1.5, 0.5, -0.5 and -1 before the player: the change falls
    // between 1.5 and 0.5, and it stays hidden after passing the player.
    for (const auto& [scroll, visible] : steps) {
        Scroll(course, scroll);
        EXPECT_EQ(shown(), visible) << "figure " << Figure()->GetNode().GetPosition().z - 2 << " m before the player";
    }
    Scroll(course, 2);  // through the fade-out volume: on to the next marker, far ahead
    ASSERT_EQ(view->GetCurrentMarkerIndex(), 1);
    EXPECT_TRUE(shown());
}

TEST_F(ShadowTest, ItIsHiddenWhileItCoversTheRunnerInTheMainCamerasPicture) {
    auto& cameraNode = world.CreateNode("RunCamera");
    cameraNode.SetTag("MainCamera");
    cameraNode.SetPosition({0.8f, 2.5f, -3});
    cameraNode.SetEulerAngles({15, 0, 0});  // looking down the course over the runner's head
    cameraNode.AddComponent<engine::Camera>();
    player->SetPosition({0.8f, 0, 2});
    auto& course = NewCourse({30});
    auto shown = [&] { return Figure()->GetNode().GetComponentInChildren<engine::MeshRenderer>()->IsEnabled(); };
    Run(1);
    EXPECT_TRUE(shown()) << "far ahead it stands above the runner's head in the picture";
    // The test above still shows a figure 1.5 m ahead, so at 3 m it is the picture that hides it.
    // The camera is 2.5 high, 5 behind the runner and 8 behind the figure, so the line to the
    // figure's base at height 0.5 passes the runner at 1.25; at the start it passed at about 2.2.
    Scroll(course, 25);  // 3 m before the runner: its feet are level with the runner's chest
    EXPECT_FALSE(shown());
}

TEST_F(ShadowTest, TheJumpToTheNextMarkerMeetsNoVolumeOnTheWay) {
    auto& fade = world.CreateNode("FadeOutFarther");
    fade.SetPosition({0, 1, 10});
    auto& box = fade.AddComponent<engine::BoxCollider>();
    box.size = {8, 2, 0.5f};
    box.isTrigger = true;
    fade.AddComponent<FadeOutTrigger>();
    auto& course = NewCourse({5, 30});
    // The first figure starts at 5, nearer than the added volume, so it meets just the one at z =
    // 0. An index of 1 and a live figure show that the volume in between was not counted on the
    // jump, which would have used up the last marker.
    Scroll(course, 5.5f);  // jumps from z = 0 to z = 25, over the volume at z = 10
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 1);
    ASSERT_NE(Figure(), nullptr);
    Scroll(course, 15);
    EXPECT_EQ(Figure(), nullptr) << "the volume at z = 10 still counts when the figure gets there";
}

TEST_F(ShadowTest, WithOneMarkerTheFirstFadeOutRemovesIt) {
    auto& course = NewCourse({5});
    Scroll(course, 6);
    EXPECT_EQ(Figure(), nullptr);
}

TEST_F(ShadowTest, ItLeavesWithItsLevelAndTheNextLevelHasAFreshOne) {
    auto& course = NewCourse({10, 30});
    engine::Ref<engine::Node> old(&Figure()->GetNode());
    view->ClearShadow();  // Ready: nothing happens here
    Run(1);
    EXPECT_TRUE(old);
    // The figure is a child of a marker under the course, so destroying the course takes it along.
    world.Destroy(course);  // the level pool replaces the level
    Run(3);
    EXPECT_FALSE(old);
    EXPECT_EQ(Figure(), nullptr);

    NewCourse({12, 40});
    ASSERT_NE(Figure(), nullptr);
    EXPECT_EQ(view->GetCurrentMarkerIndex(), 0);
    EXPECT_EQ(Figure()->GetNode().GetParent(), &markers[0]->GetNode());
    Run(1);
    EXPECT_FLOAT_EQ(Figure()->GetNode().GetPosition().x, 0.8f);
}

TEST_F(ShadowTest, WithoutAPlayerTheFigureStandsStill) {
    NewCourse({10});
    // This frame brings the figure to the player's x of 0.8, which it must then keep.
    Run(1);
    view->SetPlayerTransform(nullptr);
    player->SetPosition({-1.5f, 0, -1});
    Run(3);
    EXPECT_FLOAT_EQ(Figure()->GetNode().GetPosition().x, 0.8f);
}

}  // namespace
