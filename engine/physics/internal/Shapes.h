#pragma once
// Bullet shapes for colliders, and the two tests trigger tracking needs:
// overlap now, and contact anywhere along a step's motion. Internal.
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <memory>

namespace engine::physics_detail {

// `scale` is the node's lossy scale; `volume` receives the shape's volume.
std::unique_ptr<btConvexShape> BuildShape(const ColliderShape& shape, const glm::vec3& scale, float& volume);

bool Overlaps(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb);

// Whether the two shapes touch at any time while each moves from its first
// pose to its second (both at once, linear and angular).
bool TouchWhileMoving(const btConvexShape& a, const btTransform& a0, const btTransform& a1, const btConvexShape& b,
                      const btTransform& b0, const btTransform& b1);

}  // namespace engine::physics_detail
