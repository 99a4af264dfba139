#pragma once
// The physics of one world: steps the simulation in the world's fixed step,
// keeps bodies and nodes in step both ways, sweeps trigger volumes so that
// fast ones miss nothing, and delivers trigger reports after each step.
// Colliders and bodies attach it to their world themselves. Not a general
// query API beyond a raycast.
#include "engine/scene/World.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>

namespace engine {

class Collider;
namespace physics_detail {
class PhysicsScene;
}

struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
};

class PhysicsWorld final : public WorldModule {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    glm::vec3 GetGravity() const;
    void SetGravity(const glm::vec3& gravity);

    // The nearest collider along the ray, solid ones only unless asked.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                      bool includeTriggers = false);

    // One step of `dt` now, then its trigger reports; the world's FixedStep
    // hook calls it with the fixed step.
    void Step(float dt);

    // For the physics components.
    physics_detail::PhysicsScene& GetScene() { return *_scene; }

private:
    World& _world;
    std::unique_ptr<physics_detail::PhysicsScene> _scene;
    rx::Subscription _hook;
};

}  // namespace engine
