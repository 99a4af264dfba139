#pragma once
// The scene's main camera: the first active camera tagged "MainCamera", or
// failing that the first active camera that films onto the screen.
#include "engine/core/Handle.h"

namespace engine {
class Camera;
class World;
}  // namespace engine

namespace poseway {

engine::Camera* FindMainCamera(engine::World& world);

// The main camera for whoever asks often: the one found is kept, and found again only
// once it is gone, switched off or no longer tagged; an untagged stand-in is not kept,
// since a tagged camera that comes later goes first.
class MainCameraRef {
public:
    engine::Camera* Get(engine::World& world);

private:
    engine::Ref<engine::Camera> _kept;
};

}  // namespace poseway
