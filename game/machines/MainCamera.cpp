#include "game/machines/MainCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace poseway {

engine::Camera* FindMainCamera(engine::World& world) {
    engine::Camera* tagged = nullptr;
    engine::Camera* screenCamera = nullptr;
    world.ForEachComponent<engine::Camera>([&](engine::Camera* camera) {
        if (tagged || !camera->IsActiveAndEnabled()) return;
        if (camera->GetNode().CompareTag("MainCamera"))
            tagged = camera;
        else if (!screenCamera && !camera->GetTargetTexture())
            screenCamera = camera;
    });
    return tagged ? tagged : screenCamera;
}

}  // namespace poseway
