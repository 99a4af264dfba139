/*
 * Checks that a Camera's matrices and screen points follow changes of its node, the parent node,
 * its settings and the screen. For each change a new World is built, the camera is asked once so
 * that it has something to keep, and the change is made. Its answers must then equal those of a
 * second Camera, added to the same node with the same settings.
 */
#include "engine/render/Camera.h"
#include "engine/scene/World.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Rig {
    Node* parent;
    Node* node;
    Camera* camera;
    glm::vec2 screen{1280, 720};
};

// A setting that is missing here would stay at its default in the fresh camera, and a case that
// changes it would fail without cause.
void CopySettings(const Camera& from, Camera& to) {
    to.projection = from.projection;
    to.fieldOfView = from.fieldOfView;
    to.orthographicSize = from.orthographicSize;
    to.nearClip = from.nearClip;
    to.farClip = from.farClip;
}

// After each change, the camera that has answered before answers as a camera
// made afresh on the same node: nothing it kept may outlive what it was made from.
TEST(Camera, KeptMatricesFollowEveryChangeOfTransformSettingsAndScreen) {
    struct Case {
        std::string name;
        std::function<void(Rig&)> change;
    };
    const std::vector<Case> cases = {
        {"nothing", [](Rig&) {}},
        {"the node moves",
         [](Rig& r) {
             r.node->SetLocalPosition({0.5f, 2, -7});
         }},
        {"the node turns",
         [](Rig& r) {
             r.node->SetLocalEulerAngles({12, -30, 3});
         }},
        {"the parent moves",
         [](Rig& r) {
             r.parent->SetLocalPosition({0, 0, 4.25f});
         }},
        {"the parent turns",
         [](Rig& r) {
             r.parent->SetLocalEulerAngles({0, 45, 0});
         }},
        {"the parent scales",
         [](Rig& r) {
             r.parent->SetLocalScale({2, 2, 2});
         }},
        {"field of view", [](Rig& r) { r.camera->fieldOfView = 35; }},
        {"near clip", [](Rig& r) { r.camera->nearClip = 0.5f; }},
        {"far clip", [](Rig& r) { r.camera->farClip = 80; }},
        {"orthographic", [](Rig& r) { r.camera->projection = Projection::Orthographic; }},
        {"orthographic size",
         [](Rig& r) {
             r.camera->projection = Projection::Orthographic;
             // Asks again once orthographic, so that an orthographic matrix is kept before the
             // size changes. Otherwise the switch of projection alone could force a new matrix and
             // hide a size that goes unnoticed.
             r.camera->GetViewMatrix();
             r.camera->GetProjectionMatrix(r.screen.x / r.screen.y);
             r.camera->orthographicSize = 9;
         }},
        {"screen size",
         [](Rig& r) {
             r.screen = {720, 1280};
         }},
    };
    const glm::vec3 points[] = {{0, 0, 10}, {3, -1, 25}, {-4, 2, 6}};
    for (const auto& c : cases) {
        World world;
        Rig r;
        r.parent = &world.CreateNode("parent");
        r.node = &world.CreateNode("camera", r.parent);
        r.node->SetLocalPosition({0, 3, -6});
        r.node->SetLocalEulerAngles({20, 0, 0});
        r.camera = &r.node->AddComponent<Camera>();
        // Asked before the change, as every frame does.
        r.camera->GetViewMatrix();
        r.camera->GetProjectionMatrix(r.screen.x / r.screen.y);
        for (const auto& p : points) r.camera->WorldToScreenPoint(p, r.screen);

        c.change(r);
        // Added only after the change, so it cannot hold anything from before it.
        auto& fresh = r.node->AddComponent<Camera>();
        CopySettings(*r.camera, fresh);
        // Taken after the change, because the screen case turns 1280 by 720 into 720 by 1280.
        const float aspect = r.screen.x / r.screen.y;
        // Compared exactly: both cameras compute from the same inputs, so no tolerance is needed.
        EXPECT_EQ(r.camera->GetViewMatrix(), fresh.GetViewMatrix()) << c.name;
        EXPECT_EQ(r.camera->GetProjectionMatrix(aspect), fresh.GetProjectionMatrix(aspect)) << c.name;
        for (const auto& p : points)
            EXPECT_EQ(r.camera->WorldToScreenPoint(p, r.screen), fresh.WorldToScreenPoint(p, r.screen)) << c.name;
    }
}

}  // namespace
