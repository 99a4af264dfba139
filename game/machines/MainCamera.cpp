/*
 * Searches the cameras in one pass: a tagged one ends the search at once, while an untagged one is
 * only remembered.
 */
#include "game/machines/MainCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace poseway {

engine::Camera* FindMainCamera(engine::World& world) {
    engine::Camera* screenCamera = nullptr;
    for (auto* camera : world.FindComponents<engine::Camera>(false)) {
        if (!camera->IsActiveAndEnabled()) continue;
        if (camera->GetNode().CompareTag("MainCamera")) return camera;
        // Kept as a fallback while the loop looks on for a tagged camera; without either, the
        // result is null.
        if (!screenCamera && !camera->GetTargetTexture()) screenCamera = camera;
    }
    return screenCamera;
}

}  // namespace poseway
