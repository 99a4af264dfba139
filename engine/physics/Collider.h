#pragma once
// Collision volumes on nodes: boxes, spheres and capsules, solid or trigger.
// A collider follows its node's world transform (node scale scales the shape);
// on a node with a Rigidbody it is part of that body, otherwise it is a static
// or kinematic volume moved by its node. Enable and disable it with the
// component's enabled flag. Not a query API: PhysicsWorld::Raycast is.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace engine {

class Rigidbody;
namespace physics_detail {
struct Volume;
class PhysicsScene;
}  // namespace physics_detail

enum class Axis { X = 0, Y = 1, Z = 2 };

// The shape a collider describes, in its node's space before scale.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 size{1};         // box: full extents
    float radius = 0.5f;       // sphere, capsule
    float height = 2.0f;       // capsule: end to end, caps included
    Axis direction = Axis::Y;  // capsule: the axis it lies along
    bool operator==(const ColliderShape&) const = default;
};

// Base of the three shapes. A subclass that overrides OnEnable or OnDisable
// must call these.
class Collider : public Component {
public:
    ~Collider() override;

    // Reports entries instead of pushing bodies apart.
    bool isTrigger = false;
    // The shape's centre in the node's space.
    glm::vec3 center{0};

    virtual ColliderShape GetShape() const = 0;

    // The enabled Rigidbody on this collider's own node, if any.
    Rigidbody* GetAttachedRigidbody() const;
    // The node jumped (placed, not moved): the next step tests this volume
    // where it now is, without sweeping it from where it was.
    void SkipSweep();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class physics_detail::PhysicsScene;
    physics_detail::Volume* _volume = nullptr;
    uint64_t _serial = 0;  // registration order in its world, kept for life
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1};
    ColliderShape GetShape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ColliderShape GetShape() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    Axis direction = Axis::Y;
    ColliderShape GetShape() const override;
};

}  // namespace engine
