/*
 * Enters colliders into their world's physics scene while they are enabled, and describes each
 * kind of shape from its own fields.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/internal/PhysicsScene.h"

namespace engine {

Collider::~Collider() = default;

void Collider::OnEnable() { GetWorld().AttachModule<PhysicsWorld>().GetScene().AddVolume(*this); }

void Collider::OnDisable() {
    // Looks the module up without attaching one: with no physics there is nothing to leave.
    if (auto* physics = GetWorld().GetModule<PhysicsWorld>()) physics->GetScene().RemoveVolume(*this);
}

Rigidbody* Collider::GetAttachedRigidbody() const {
    // Null while the collider has no volume or its volume has no body.
    return _volume && _volume->body ? _volume->body->rigidbody : nullptr;
}

void Collider::SkipSweep() {
    if (_volume) _volume->fresh = true;
}

ColliderShape BoxCollider::GetShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

ColliderShape SphereCollider::GetShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

ColliderShape CapsuleCollider::GetShape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

}  // namespace engine
