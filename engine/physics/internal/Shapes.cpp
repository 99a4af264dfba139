#include "engine/physics/internal/Shapes.h"

#include "engine/physics/internal/BulletMath.h"

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <numbers>

namespace engine::physics_detail {

namespace {
constexpr float kMinExtent = 1e-3f;
constexpr float kPi = std::numbers::pi_v<float>;
}  // namespace

std::unique_ptr<btConvexShape> BuildShape(const ColliderShape& s, const glm::vec3& nodeScale, float& volume) {
    glm::vec3 scale = glm::abs(nodeScale);
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            glm::vec3 half = glm::max(glm::abs(s.size) * scale * 0.5f, glm::vec3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The margin sits inside the extents; thin boxes need a thin one.
            float minHalf = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(0.04f, minHalf * 0.5f));
            volume = 8 * half.x * half.y * half.z;
            return box;
        }
        case ColliderShape::Kind::Sphere: {
            float r = std::max(std::abs(s.radius) * std::max({scale.x, scale.y, scale.z}), kMinExtent);
            volume = 4.0f / 3.0f * kPi * r * r * r;
            return std::make_unique<btSphereShape>(r);
        }
        case ColliderShape::Kind::Capsule: {
            int axis = static_cast<int>(s.direction);
            float along = scale[axis];
            float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            float r = std::max(std::abs(s.radius) * across, kMinExtent);
            float cylinder = std::max(0.0f, std::abs(s.height) * along - 2 * r);
            volume = kPi * r * r * cylinder + 4.0f / 3.0f * kPi * r * r * r;
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    volume = 0;
    return std::make_unique<btSphereShape>(kMinExtent);
}

// GJK alone answers whether they overlap; the depth (EPA) is not needed and
// costs far more. Without a depth solver, GJK reports nothing when the cores
// overlap, and a negative distance when only the margins do.
bool Overlaps(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return !out.m_hasResult || out.m_distance < 0;
}

bool TouchWhileMoving(const btConvexShape& a, const btTransform& a0, const btTransform& a1, const btConvexShape& b,
                      const btTransform& b0, const btTransform& b1) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btContinuousConvexCollision cast(&a, &b, &simplex, &penetration);
    btConvexCast::CastResult result;
    if (!cast.calcTimeOfImpact(a0, a1, b0, b1, result)) return false;
    return result.m_fraction >= 0 && result.m_fraction <= 1;
}

}  // namespace engine::physics_detail
