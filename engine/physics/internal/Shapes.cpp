#include "engine/physics/internal/Shapes.h"

#include "engine/physics/internal/BulletMath.h"

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// A box against a round shape is left to GJK when within this much of
// touching, so that the two never disagree.
constexpr btScalar kClear = 1e-3f;

enum class Answer { No, Yes, Unsure };

// A sphere or a capsule as Bullet sees it: a segment reaching `halfLength`
// each way along the local `axis` (none for a sphere), grown by `radius`.
struct Round {
    btScalar radius = 0, halfLength = 0;
    int axis = 1;
};

bool AsRound(const btConvexShape& s, Round& out) {
    if (s.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        out = {static_cast<const btSphereShape&>(s).getRadius(), 0, 1};
        return true;
    }
    if (s.getShapeType() == CAPSULE_SHAPE_PROXYTYPE) {
        auto& c = static_cast<const btCapsuleShape&>(s);
        out = {c.getRadius(), c.getHalfHeight(), c.getUpAxis()};
        return true;
    }
    return false;
}

// Both unturned, and apart by a finite offset: the boxes' faces are the
// world's axes, and the separating axes come down to those three (their cross
// products are the same axes).
bool BothSquare(const btTransform& ta, const btTransform& tb, const btVector3& d) {
    static const btMatrix3x3 identity = btMatrix3x3::getIdentity();
    return ta.getBasis() == identity && tb.getBasis() == identity && std::isfinite(d.x()) && std::isfinite(d.y()) &&
           std::isfinite(d.z());
}

// Box against box with their full extents, as Bullet's box-box detector meets
// them: no separating axis, touching included.
bool BoxBoxTouch(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
    const btVector3 fullA = a.getHalfExtentsWithMargin(), fullB = b.getHalfExtentsWithMargin();
    const btMatrix3x3& ra = ta.getBasis();
    const btMatrix3x3& rb = tb.getBasis();
    const btVector3 d = tb.getOrigin() - ta.getOrigin();
    if (BothSquare(ta, tb, d)) {
        for (int k = 0; k < 3; ++k)
            if (std::abs(d[k]) > fullA[k] + fullB[k]) return false;
        return true;
    }
    btVector3 axesA[3] = {ra.getColumn(0), ra.getColumn(1), ra.getColumn(2)};
    btVector3 axesB[3] = {rb.getColumn(0), rb.getColumn(1), rb.getColumn(2)};
    auto apart = [&](const btVector3& l) {
        btScalar full = 0;
        for (int k = 0; k < 3; ++k) full += fullA[k] * std::abs(axesA[k].dot(l)) + fullB[k] * std::abs(axesB[k].dot(l));
        return std::abs(d.dot(l)) > full;
    };
    for (int k = 0; k < 3; ++k)
        if (apart(axesA[k]) || apart(axesB[k])) return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            btVector3 l = axesA[i].cross(axesB[j]);
            btScalar length = l.length();
            if (length < 1e-4f) continue;
            if (apart(l / length)) return false;
        }
    return true;
}

// The squared distance from the segment p + t d, t in [0, 1], to the box of
// half extents h about the origin. The distance to the box is convex in t and
// quadratic between the points where the segment crosses a face's plane, so
// each of those pieces is minimised in closed form.
btScalar SegmentBoxDistance2(const btVector3& p, const btVector3& d, const btVector3& h) {
    btScalar cuts[8];
    int n = 0;
    cuts[n++] = 0;
    for (int k = 0; k < 3; ++k) {
        if (d[k] == 0) continue;
        for (btScalar side : {-h[k], h[k]}) {
            btScalar t = (side - p[k]) / d[k];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    cuts[n++] = 1;
    for (int i = 1; i < n; ++i)
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    btScalar best = std::numeric_limits<btScalar>::infinity();
    for (int i = 0; i + 1 < n; ++i) {
        btScalar t0 = cuts[i], t1 = cuts[i + 1];
        // Which face planes the piece lies beyond, from its middle.
        btScalar mid = (t0 + t1) / 2;
        btScalar offset[3], slope[3];
        btScalar num = 0, den = 0;
        for (int k = 0; k < 3; ++k) {
            btScalar x = p[k] + mid * d[k];
            btScalar face = x > h[k] ? h[k] : x < -h[k] ? -h[k] : 0;
            bool out = x > h[k] || x < -h[k];
            offset[k] = out ? p[k] - face : 0;
            slope[k] = out ? d[k] : 0;
            num += offset[k] * slope[k];
            den += slope[k] * slope[k];
        }
        btScalar t = den > 0 ? std::clamp(-num / den, t0, t1) : t0;
        btScalar sum = 0;
        for (int k = 0; k < 3; ++k) {
            btScalar e = offset[k] + t * slope[k];
            sum += e * e;
        }
        best = std::min(best, sum);
    }
    return best;
}

// A box against a sphere or capsule, both as Bullet sees them: a core (the
// box inside its margin, the capsule's segment or the sphere's centre) grown
// by its margin. Clear when the cores' distance is off the sum of the margins
// by more than kClear either way.
Answer BoxRound(const btBoxShape& box, const btTransform& tbox, const Round& round, const btTransform& tround) {
    btVector3 centre = tbox.invXform(tround.getOrigin());
    btVector3 along(0, 0, 0);
    if (round.halfLength > 0) along = (tround.getBasis().getColumn(round.axis) * tbox.getBasis()) * round.halfLength;
    btScalar reach = round.radius + box.getMargin();
    btScalar d2 = SegmentBoxDistance2(centre - along, along * 2, box.getHalfExtentsWithoutMargin());
    if (!(d2 == d2)) return Answer::Unsure;  // a broken pose: left to GJK, as before
    btScalar near = std::max(reach - kClear, btScalar(0)), far = reach + kClear;
    if (d2 > far * far) return Answer::No;
    if (d2 < near * near) return Answer::Yes;
    return Answer::Unsure;
}

Answer ClearAnswer(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    const bool boxA = a.getShapeType() == BOX_SHAPE_PROXYTYPE, boxB = b.getShapeType() == BOX_SHAPE_PROXYTYPE;
    Round round;
    if (boxA && AsRound(b, round)) return BoxRound(static_cast<const btBoxShape&>(a), ta, round, tb);
    if (boxB && AsRound(a, round)) return BoxRound(static_cast<const btBoxShape&>(b), tb, round, ta);
    return Answer::Unsure;
}

}  // namespace

// GJK alone answers whether they overlap; the depth (EPA) is not needed and
// costs far more. Without a depth solver, GJK reports nothing when the cores
// overlap, and a negative distance when only the margins do. Two boxes are
// answered from their faces alone, and a box and a round shape clear of the
// touching band from their distance.
bool Overlaps(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    if (a.getShapeType() == BOX_SHAPE_PROXYTYPE && b.getShapeType() == BOX_SHAPE_PROXYTYPE)
        return BoxBoxTouch(static_cast<const btBoxShape&>(a), ta, static_cast<const btBoxShape&>(b), tb);
    switch (ClearAnswer(a, ta, b, tb)) {
        case Answer::No: return false;
        case Answer::Yes: return true;
        case Answer::Unsure: break;
    }
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return !out.m_hasResult || out.m_distance < 0;
}

namespace {

// Bullet's cast stops at a millimetre; clear of it by more than this, nothing is met.
constexpr btScalar kSweptClear = 1e-2f;
// The same for a bound that holds the whole path, not only its ends: twice the
// cast's millimetre.
constexpr btScalar kPathClear = 2e-3f;

// Neither turned: each moves along a straight line, so along a fixed axis the
// gap between them changes linearly and is smallest at one end. Apart on one
// of a box's face axes at both ends, on the same side, they never met.
bool ApartAllAlong(const btConvexShape& a, const btTransform& a0, const btTransform& a1, const btConvexShape& b,
                   const btTransform& b0, const btTransform& b1) {
    if (!(a0.getBasis() == a1.getBasis()) || !(b0.getBasis() == b1.getBasis())) return false;
    auto radius = [](const btConvexShape& s, const btMatrix3x3& basis, const btVector3& axis) -> btScalar {
        if (s.getShapeType() == BOX_SHAPE_PROXYTYPE) {
            const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
            return h.x() * std::abs(basis.getColumn(0).dot(axis)) + h.y() * std::abs(basis.getColumn(1).dot(axis)) +
                   h.z() * std::abs(basis.getColumn(2).dot(axis));
        }
        Round round;
        return AsRound(s, round) ? round.halfLength + round.radius : -1;
    };
    const btVector3 d0 = b0.getOrigin() - a0.getOrigin(), d1 = b1.getOrigin() - a1.getOrigin();
    auto apartOn = [&](const btVector3& axis) {
        btScalar ra = radius(a, a0.getBasis(), axis), rb = radius(b, b0.getBasis(), axis);
        if (ra < 0 || rb < 0) return false;
        btScalar reach = ra + rb + kSweptClear;
        btScalar p0 = d0.dot(axis), p1 = d1.dot(axis);
        return (p0 > reach && p1 > reach) || (p0 < -reach && p1 < -reach);
    };
    for (const auto* box : {&a, &b}) {
        if (box->getShapeType() != BOX_SHAPE_PROXYTYPE) continue;
        const btMatrix3x3& basis = box == &a ? a0.getBasis() : b0.getBasis();
        for (int k = 0; k < 3; ++k)
            if (apartOn(basis.getColumn(k))) return true;
    }
    return false;
}

// A box that does not turn, against a sphere or a capsule that may. Relative
// to the box, the cast moves the round shape's origin along a straight line
// and turns it about a fixed axis, so its segment's ends stray from the
// straight lines between their end poses by at most half the segment times
// angle^2 / 8; the shape stays within the hull of those four ends grown by
// its radius and that stray. Beyond one of the box's faces all along, they
// never met. Turns of more than about 50 degrees are left to the cast.
bool RoundClearOfBox(const btConvexShape& box, const btTransform& box0, const btTransform& box1,
                     const btConvexShape& round, const btTransform& round0, const btTransform& round1) {
    Round shape;
    if (box.getShapeType() != BOX_SHAPE_PROXYTYPE || !(box0.getBasis() == box1.getBasis()) || !AsRound(round, shape))
        return false;
    const btScalar halfLength = shape.halfLength;
    btVector3 half(0, 0, 0);
    half[shape.axis] = halfLength;
    btScalar stray = 0;
    if (halfLength > 0) {
        btScalar cosHalf = std::abs(round0.getRotation().dot(round1.getRotation()));
        if (!(cosHalf > 0.9f)) return false;
        btScalar angle = 2 * std::acos(std::min(cosHalf, btScalar(1)));
        stray = halfLength * angle * angle / 8 + 1e-5f;
    }
    const btMatrix3x3 toBox = box0.getBasis().transpose();
    btVector3 ends[4];
    int n = 0;
    for (int side = 0; side < (halfLength > 0 ? 2 : 1); ++side) {
        btVector3 offset = side ? -half : half;
        ends[n++] = toBox * (round0.getOrigin() + round0.getBasis() * offset - box0.getOrigin());
        ends[n++] = toBox * (round1.getOrigin() + round1.getBasis() * offset - box1.getOrigin());
    }
    const btVector3 core = static_cast<const btBoxShape&>(box).getHalfExtentsWithoutMargin();
    const btScalar grow = shape.radius + stray + box.getMargin() + kPathClear;
    for (int k = 0; k < 3; ++k) {
        btScalar low = ends[0][k], high = ends[0][k];
        for (int i = 1; i < n; ++i) {
            low = std::min(low, ends[i][k]);
            high = std::max(high, ends[i][k]);
        }
        if (low - grow > core[k] || high + grow < -core[k]) return true;  // false for NaN
    }
    return false;
}

}  // namespace

bool TouchWhileMoving(const btConvexShape& a, const btTransform& a0, const btTransform& a1, const btConvexShape& b,
                      const btTransform& b0, const btTransform& b1) {
    if (ApartAllAlong(a, a0, a1, b, b0, b1)) return false;
    if (RoundClearOfBox(a, a0, a1, b, b0, b1) || RoundClearOfBox(b, b0, b1, a, a0, a1)) return false;
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btContinuousConvexCollision cast(&a, &b, &simplex, &penetration);
    btConvexCast::CastResult result;
    if (!cast.calcTimeOfImpact(a0, a1, b0, b1, result)) return false;
    return result.m_fraction >= 0 && result.m_fraction <= 1;
}

}  // namespace engine::physics_detail
