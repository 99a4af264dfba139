#pragma once
// A body moved by physics, made of the colliders on its own node. Dynamic
// bodies write their pose back to the node after each step; kinematic ones
// follow the node. Forces and impulses wait for the next physics step.
// Not a character controller.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace engine {

class Ragdoll;
namespace physics_detail {
struct Body;
class PhysicsScene;
}  // namespace physics_detail

enum class ForceMode {
    Force,          // continuous, mass dependent, over the next step
    Acceleration,   // continuous, whatever the mass
    Impulse,        // at once, mass dependent: a change of momentum
    VelocityChange  // at once, whatever the mass
};

// Settings are read anew at every step, so content and code may set them.
class Rigidbody : public Component {
public:
    ~Rigidbody() override;

    float mass = 1;
    float drag = 0;  // per second: v *= exp(-drag * dt)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddImpulse(const glm::vec3& impulse) { AddForce(impulse, ForceMode::Impulse); }

    glm::vec3 GetVelocity() const;
    void SetVelocity(const glm::vec3& velocity);
    glm::vec3 GetAngularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& velocity);

    bool IsSleeping() const;
    void WakeUp();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::PhysicsScene;
    friend class Ragdoll;
    physics_detail::Body* _body = nullptr;
    // Waiting for the next step.
    glm::vec3 _force{0}, _acceleration{0}, _impulse{0}, _velocityChange{0};
    // Kept while there is no simulated body.
    glm::vec3 _velocity{0}, _angularVelocity{0};
    // Bodies sharing a non-zero group do not collide (a ragdoll's limbs).
    int _ignoreGroup = 0;
    // A ragdoll's limb: while kinematic it follows an animated bone, sets off
    // no triggers, and its settings and colliders wait for the ragdoll to switch it.
    bool _limb = false;
};

}  // namespace engine
