#pragma once
// The scene's main camera: the first active camera tagged "MainCamera", or
// failing that the first active camera that films onto the screen.
namespace engine {
class Camera;
class World;
}  // namespace engine

namespace poseway {

engine::Camera* FindMainCamera(engine::World& world);

}  // namespace poseway
