/*
 * Looks through the world's cameras for the one to use, and remembers a tagged result so that
 * repeated calls skip the search.
 */
#include "game/machines/MainCamera.h"

#include "engine/render/Camera.h"
#include "engine/scene/World.h"

namespace poseway {

engine::Camera* FindMainCamera(engine::World& world) {
    engine::Camera* tagged = nullptr;
    engine::Camera* screenCamera = nullptr;
    world.ForEachComponent<engine::Camera>([&](engine::Camera* camera) {
        // The walk has no early exit, so once a tagged camera is found the rest are passed over
        // here.
        if (tagged || !camera->IsActiveAndEnabled()) return;
        if (camera->GetNode().CompareTag("MainCamera"))
            tagged = camera;
        else if (!screenCamera && !camera->GetTargetTexture())
            screenCamera = camera;
    });
    return tagged ? tagged : screenCamera;
}

engine::Camera* MainCameraRef::Get(engine::World& world) {
    engine::Camera* kept = _kept.Get();
    if (kept && kept->IsActiveAndEnabled() && kept->GetNode().CompareTag("MainCamera")) return kept;
    engine::Camera* found = FindMainCamera(world);
    // Storing null for an untagged result makes the next call search again.
    _kept = engine::Ref<engine::Camera>(found && found->GetNode().CompareTag("MainCamera") ? found : nullptr);
    return found;
}

}  // namespace poseway
