#include "game/machines/Billboard.h"

#include "game/machines/MainCamera.h"

#include <glm/gtc/quaternion.hpp>

namespace poseway {

void Billboard::Start() { _camera = engine::Ref<engine::Camera>(FindMainCamera(GetWorld())); }

void Billboard::Update() {
    auto* camera = _camera.Get();
    if (!camera) return;
    engine::Node& node = GetNode();
    // Looking at (own position -/+ the camera's forward), with world up.
    glm::vec3 direction = camera->GetNode().GetForward() * (inverse ? 1.0f : -1.0f);
    const glm::vec3 up(0, 1, 0);
    // A camera looking straight up or down leaves no way to keep world up; hold the last turn.
    if (glm::length(glm::cross(direction, up)) < 1e-6f) return;
    node.SetRotation(glm::quatLookAtLH(glm::normalize(direction), up));
}

}  // namespace poseway
