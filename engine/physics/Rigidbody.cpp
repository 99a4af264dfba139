/*
 * Gathers pushes and passes velocities between the component and its Bullet body, which the
 * physics scene reaches through _body. Pushes only add up here until the scene's next step, while
 * velocities go straight to a dynamic body. With no Bullet body, the stored fields answer instead.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/BulletMath.h"
#include "engine/physics/internal/PhysicsScene.h"

namespace engine {

using physics_detail::ToBt;
using physics_detail::ToGlm;

Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnable() { GetWorld().AttachModule<PhysicsWorld>().GetScene().AddBody(*this); }

void Rigidbody::OnDisable() {
    // Looked up, not attached: switching off must not create a physics world.
    if (auto* physics = GetWorld().GetModule<PhysicsWorld>()) physics->GetScene().RemoveBody(*this);
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    switch (mode) {
        case ForceMode::Force: _force += force; break;
        case ForceMode::Acceleration: _acceleration += force; break;
        case ForceMode::Impulse: _impulse += force; break;
        case ForceMode::VelocityChange: _velocityChange += force; break;
    }
    // Without a body the sums just wait, as a new Body starts out pending.
    if (_body) _body->pending = true;
}

glm::vec3 Rigidbody::GetVelocity() const {
    if (_body && _body->body) {
        // A step with nothing dynamic leaves kinematic velocities uncomputed until asked for.
        physics_detail::SettleVelocity(*_body);
        return ToGlm(_body->body->getLinearVelocity());
    }
    return _velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    _velocity = velocity;
    if (_body && _body->body && _body->dynamic) {
        _body->body->setLinearVelocity(ToBt(velocity));
        // Bullet does not move a sleeping body, whatever its velocity.
        _body->body->activate(true);
    }
}

glm::vec3 Rigidbody::GetAngularVelocity() const {
    if (_body && _body->body) {
        physics_detail::SettleVelocity(*_body);
        return ToGlm(_body->body->getAngularVelocity());
    }
    return _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& velocity) {
    _angularVelocity = velocity;
    if (_body && _body->body && _body->dynamic) {
        _body->body->setAngularVelocity(ToBt(velocity));
        _body->body->activate(true);
    }
}

// False too for a kinematic body or none.
bool Rigidbody::IsSleeping() const { return _body && _body->body && _body->dynamic && !_body->body->isActive(); }

void Rigidbody::WakeUp() {
    if (_body && _body->body && _body->dynamic) _body->body->activate(true);
}

}  // namespace engine
