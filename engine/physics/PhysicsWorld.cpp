/*
 * Ties a PhysicsScene to its world's fixed step and passes calls on to it.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/internal/PhysicsScene.h"

namespace engine {

PhysicsWorld::PhysicsWorld(World& world) : _world(world), _scene(std::make_unique<physics_detail::PhysicsScene>()) {
    // The hook captures this. _hook is declared after _scene, so it is destroyed first and no step
    // can reach a scene that is gone.
    _hook = world.AddHook(FrameHook::FixedStep, [this] { Step(_world.GetTime().GetFixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::GetGravity() const { return _scene->GetGravity(); }

void PhysicsWorld::SetGravity(const glm::vec3& gravity) { _scene->SetGravity(gravity); }

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                bool includeTriggers) {
    return _scene->Raycast(origin, direction, maxDistance, includeTriggers);
}

void PhysicsWorld::Step(float dt) { _scene->Step(dt); }

}  // namespace engine
