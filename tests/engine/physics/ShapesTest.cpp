// The trigger tests' shortcuts must answer as Bullet's own tests do, case for
// case, near touching and far: two boxes as its exact box-box detector does
// (sharp corners, touching counts), anything round as GJK does, and straight
// slides as the convex cast does.
#include "engine/physics/internal/Shapes.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace engine;
using namespace engine::physics_detail;

namespace {

// No penetration solver is given, so GJK reports no result when the shapes' cores, without their
// margins, already intersect: that counts as overlap. If only the margins overlap there is a
// result with a negative distance. A distance of exactly 0 is apart, unlike for two boxes.
bool GjkOverlaps(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkPairDetector gjk(&a, &b, &simplex, nullptr);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(input, out, nullptr);
    return !out.m_hasResult || out.m_distance < 0;
}

// Bullet's box-box detector reports contacts only where the full boxes meet.
bool BoxesMeet(const btBoxShape& a, const btTransform& ta, const btBoxShape& b, const btTransform& tb) {
    btBoxBoxDetector detector(&a, &b);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = ta;
    input.m_transformB = tb;
    btPointCollector out;
    detector.getClosestPoints(input, out, nullptr);
    return out.m_hasResult;
}

// Two boxes need their own detector, because GJK takes a box as a smaller core with a margin
// around it, which rounds the corners.
bool Reference(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    if (a.getShapeType() == BOX_SHAPE_PROXYTYPE && b.getShapeType() == BOX_SHAPE_PROXYTYPE)
        return BoxesMeet(static_cast<const btBoxShape&>(a), ta, static_cast<const btBoxShape&>(b), tb);
    return GjkOverlaps(a, ta, b, tb);
}

// Poses ending in 0 are the start of the motion and those ending in 1 its end. The fraction is the
// part of the motion done at first contact, so a value outside 0 to 1 is no touch.
bool CastTouches(const btConvexShape& a, const btTransform& a0, const btTransform& a1, const btConvexShape& b,
                 const btTransform& b0, const btTransform& b1) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btContinuousConvexCollision cast(&a, &b, &simplex, &penetration);
    btConvexCast::CastResult result;
    if (!cast.calcTimeOfImpact(a0, a1, b0, b1, result)) return false;
    return result.m_fraction >= 0 && result.m_fraction <= 1;
}

struct Shapes {
    // The fixed seed lets a failing "case i" come up again on the next run. The cases share one
    // stream of draws, so adding or removing a draw changes those that follow.
    std::mt19937 random{11};
    float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(random); }

    // Returns a box when asked for one. Otherwise about 30% are boxes, and the rest split evenly
    // between spheres and capsules.
    std::unique_ptr<btConvexShape> Any(bool box) {
        ColliderShape s;
        float volume;
        if (box || Uniform(0, 1) < 0.3f) {
            s.kind = ColliderShape::Kind::Box;
            // Thin ones too, whose margin is thinner.
            s.size = {Uniform(0.02f, 3), Uniform(0.02f, 3), Uniform(0.02f, 3)};
        } else if (Uniform(0, 1) < 0.5f) {
            s.kind = ColliderShape::Kind::Sphere;
            s.radius = Uniform(0.05f, 1);
        } else {
            s.kind = ColliderShape::Kind::Capsule;
            s.radius = Uniform(0.05f, 0.5f);
            s.height = Uniform(0.2f, 2);
            // The cast drops the fraction, giving 0, 1 or 2; the upper bound of 2.99 keeps 3,
            // which is no axis, from coming up.
            s.direction = static_cast<Axis>(static_cast<int>(Uniform(0, 2.99f)));
        }
        return BuildShape(s, glm::vec3(1), volume);
    }

    // The position lies within spread of the origin on each axis. Poses that are not turned share
    // the same axes, so their boxes have parallel faces.
    btTransform Pose(float spread, bool turned) {
        btQuaternion q = btQuaternion::getIdentity();
        if (turned)
            q = btQuaternion(
                btVector3(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)).normalized() + btVector3(0, 0, 1e-3f),
                Uniform(-3, 3));
        return btTransform(q, btVector3(Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread)));
    }
};

}  // namespace

TEST(Shapes, OverlapAnswersAsBulletDoes) {
    Shapes s;
    int overlapping = 0, apart = 0;
    for (int i = 0; i < 20000; ++i) {
        auto a = s.Any(true);
        auto b = s.Any(i % 2 == 0);
        // Half turned, half square to each other (faces that meet flush), close enough to be near contact.
        bool turned = i % 4 < 2;
        btTransform ta = s.Pose(0.5f, turned), tb = s.Pose(2.5f, turned);
        if (i % 8 == 7) {
            // Resting exactly on the other's top face.
            ta = btTransform::getIdentity();
            tb.setBasis(btMatrix3x3::getIdentity());
            btVector3 mn, mx, bn, bx;
            a->getAabb(ta, mn, mx);
            b->getAabb(btTransform::getIdentity(), bn, bx);
            // Sets b's lowest point at the height of a's top: with half heights of 1 and 0.5, b's
            // centre goes to 1 + 0.5 = 1.5. Its x and z stay random, so it may still miss a
            // sideways.
            tb.setOrigin(btVector3(tb.getOrigin().x(), mx.y() - bn.y(), tb.getOrigin().z()));
        }
        bool boxes = a->getShapeType() == BOX_SHAPE_PROXYTYPE && b->getShapeType() == BOX_SHAPE_PROXYTYPE;
        // The casts hold for boxes only, so the flag must be tested before this is called. The
        // 1e-3 leaves out pairs that barely meet at an edge, where rounding could decide.
        auto footprintsMeet = [&] {
            btVector3 ha = static_cast<btBoxShape&>(*a).getHalfExtentsWithMargin();
            btVector3 hb = static_cast<btBoxShape&>(*b).getHalfExtentsWithMargin();
            btVector3 d = tb.getOrigin() - ta.getOrigin();
            return std::abs(d.x()) < ha.x() + hb.x() - 1e-3f && std::abs(d.z()) < ha.z() + hb.z() - 1e-3f;
        };
        if (boxes && i % 8 == 7 && footprintsMeet()) {
            // Flush faces: touching counts, whatever rounding says; a hair above does not.
            ASSERT_TRUE(Overlaps(*a, ta, *b, tb)) << "case " << i;
            btTransform lifted = tb;
            lifted.getOrigin() += btVector3(0, 1e-4f, 0);
            ASSERT_FALSE(Overlaps(*a, ta, *b, lifted)) << "case " << i;
            ++overlapping;
            continue;
        }
        bool want = Reference(*a, ta, *b, tb);
        ASSERT_EQ(Overlaps(*a, ta, *b, tb), want) << "case " << i;
        // The reference is asked again in the swapped order rather than reusing want, since its
        // own answer may depend on the order near contact.
        ASSERT_EQ(Overlaps(*b, tb, *a, ta), Reference(*b, tb, *a, ta)) << "case " << i << " swapped";
        (want ? overlapping : apart)++;
    }
    // Guards the test itself: if the random poses nearly all met or nearly all missed, agreement
    // would prove little.
    EXPECT_GT(overlapping, 2000);
    EXPECT_GT(apart, 2000);
}

TEST(Shapes, SweptContactAnswersAsTheConvexCastDoes) {
    Shapes s;
    int touched = 0;
    for (int i = 0; i < 20000; ++i) {
        auto a = s.Any(true);
        auto b = s.Any(i % 2 == 0);
        bool slides = i % 4 != 0;  // most only slide; some also turn
        btTransform a0 = s.Pose(0.5f, true), b0 = s.Pose(4, true);
        btTransform a1 = a0, b1 = b0;
        btVector3 move(s.Uniform(-6, 6), s.Uniform(-1, 1), s.Uniform(-6, 6));
        if (i % 3 == 0) move = btVector3(0, 0, s.Uniform(-8, 8));  // along the course
        b1.setOrigin(b0.getOrigin() + move);
        a1.setOrigin(a0.getOrigin() + btVector3(0, 0, s.Uniform(-0.5f, 0.5f)));
        // Multiplying on the right turns b about its own y axis. This happens when i % 4 is 0,
        // where b is a box; a turning capsule is left to the next test.
        if (!slides) b1.setRotation(b0.getRotation() * btQuaternion(btVector3(0, 1, 0), 0.3f));
        bool want = CastTouches(*a, a0, a1, *b, b0, b1);
        ASSERT_EQ(TouchWhileMoving(*a, a0, a1, *b, b0, b1), want) << "case " << i;
        touched += want;
    }
    EXPECT_GT(touched, 500);
}

// A limb that turns as it slides past a box, its nearest point a few
// millimetres off the box's side: the shortcuts must not call a graze clear.
TEST(Shapes, TurningCapsuleGrazingABoxAnswersAsTheCastDoes) {
    Shapes s;
    ColliderShape boxDesc;
    boxDesc.kind = ColliderShape::Kind::Box;
    boxDesc.size = {0.5f, 1.6f, 0.4f};
    float volume;
    auto box = BuildShape(boxDesc, glm::vec3(1), volume);
    const btScalar side = static_cast<btBoxShape&>(*box).getHalfExtentsWithMargin().x();
    int touched = 0, clear = 0;
    for (int i = 0; i < 4000; ++i) {
        ColliderShape c;
        c.kind = ColliderShape::Kind::Capsule;
        c.radius = s.Uniform(0.03f, 0.1f);
        // The least height, 0.25, is more than twice the largest radius, 0.1, so a straight part
        // remains between the round ends.
        c.height = s.Uniform(0.25f, 0.6f);
        c.direction = Axis::Y;
        auto capsule = BuildShape(c, glm::vec3(1), volume);
        auto& cap = static_cast<btCapsuleShape&>(*capsule);
        btTransform box0(btQuaternion::getIdentity(), btVector3(0, 0, s.Uniform(-1, 1)));
        btTransform box1 = box0;
        box1.getOrigin() += btVector3(0, 0, s.Uniform(-0.1f, 0.1f));
        // Tilted out from the box's +x side, turning a little about z and y.
        btQuaternion tilt(btVector3(0, 0, 1), s.Uniform(-0.6f, 0.6f));
        btQuaternion turn(btVector3(s.Uniform(-0.3f, 0.3f), s.Uniform(-1, 1), 1).normalized(), s.Uniform(-0.4f, 0.4f));
        // The box reaches 0.8 up and down and 0.2 along z, so some capsules pass beyond its edges
        // and stay clear even at a gap of 0.
        btTransform c0(tilt, btVector3(0, s.Uniform(-0.9f, 0.9f), box0.getOrigin().z() + s.Uniform(-0.3f, 0.3f)));
        btTransform c1(turn * tilt, c0.getOrigin() + btVector3(0, s.Uniform(-0.05f, 0.05f), s.Uniform(-0.2f, 0.2f)));
        // Put the nearest of both ends a chosen gap off the side.
        auto nearestX = [&](const btTransform& t) {
            // With Axis::Y the capsule's axis is column 1 of the basis. Its lowest x is that of
            // the nearer end's centre, less the radius.
            btVector3 up = t.getBasis().getColumn(1) * cap.getHalfHeight();
            return std::min((t.getOrigin() + up).x(), (t.getOrigin() - up).x()) - cap.getRadius();
        };
        const btScalar gaps[] = {0, 5e-4f, 1e-3f, 1.5e-3f, 2e-3f, 3e-3f, 5e-3f, 1e-2f};
        btScalar gap = gaps[i % 8];
        // With the side at 0.25, a gap of 0.002 and a nearest x of -0.15, the shift is 0.402 and
        // the nearest point lands at 0.252. Both poses get the same shift, so the motion itself is
        // unchanged.
        btScalar shift = side + gap - std::min(nearestX(c0), nearestX(c1));
        c0.getOrigin() += btVector3(shift, 0, 0);
        c1.getOrigin() += btVector3(shift, 0, 0);
        bool want = CastTouches(*box, box0, box1, *capsule, c0, c1);
        ASSERT_EQ(TouchWhileMoving(*box, box0, box1, *capsule, c0, c1), want) << "case " << i << " gap " << gap;
        ASSERT_EQ(TouchWhileMoving(*capsule, c0, c1, *box, box0, box1), CastTouches(*capsule, c0, c1, *box, box0, box1))
            << "case " << i << " swapped";
        (want ? touched : clear)++;
    }
    EXPECT_GT(touched, 200);
    EXPECT_GT(clear, 200);
}
