/*
 * Keeps joints between pairs of Rigidbodies as records, and builds the Bullet constraints for them
 * separately. Adding a joint only stores it and sets _jointsStale; the next UpdateJoints makes the
 * constraint once both bodies are built. The record outlives its constraint, so a rebuilt body can
 * drop its constraints and get new ones from the same stored frames. Each Body counts the
 * constraints that hold it, so making or removing one must change both counts.
 */
#include "engine/physics/internal/PhysicsScene.h"

#include "engine/physics/internal/BulletMath.h"

#include <algorithm>

namespace engine::physics_detail {

int PhysicsScene::AddJoint(Rigidbody& a, Rigidbody& b, const glm::vec3& pivot, const glm::quat& frame,
                           const JointLimits& limits) {
    auto j = std::make_unique<Joint>();
    j->id = ++_lastJoint;
    j->a = Ref<Rigidbody>(a);
    j->b = Ref<Rigidbody>(b);
    btTransform p(ToBt(frame), ToBt(pivot));
    // The pivot and frame are in world space; stored relative to each node, they survive a later
    // change of a body's centre of mass.
    j->frameInNodeA = NodePose(a.GetNode()).inverse() * p;
    j->frameInNodeB = NodePose(b.GetNode()).inverse() * p;
    j->limits = limits;
    int id = j->id;
    _joints.push_back(std::move(j));
    _jointsStale = true;
    return id;
}

void PhysicsScene::RemoveJoint(int id) {
    auto it = std::find_if(_joints.begin(), _joints.end(), [id](auto& j) { return j->id == id; });
    if (it == _joints.end()) return;
    _jointsStale = true;
    // The world holds a bare pointer, so the constraint must leave it before erasing the joint
    // frees it.
    if ((*it)->constraint) {
        _dynamics->removeConstraint((*it)->constraint.get());
        --(*it)->bodyA->constraints;
        --(*it)->bodyB->constraints;
    }
    _joints.erase(it);
}

void PhysicsScene::DropConstraints(Body& b) {
    _jointsStale = true;
    // The count spares a body without joints the scan over all of them.
    if (b.constraints == 0) return;
    for (auto& j : _joints) {
        if (!j->constraint || (j->bodyA != &b && j->bodyB != &b)) continue;
        _dynamics->removeConstraint(j->constraint.get());
        j->constraint.reset();
        --j->bodyA->constraints;
        --j->bodyB->constraints;
        j->bodyA = j->bodyB = nullptr;
    }
}

// A joint is in the simulation while both its bodies exist and one of them
// is simulated; between two kinematic bodies it has nothing to do.
void PhysicsScene::UpdateJoints() {
    if (!_jointsStale) return;
    _jointsStale = false;
    for (auto& j : _joints) {
        Rigidbody* ra = j->a.Get();
        Rigidbody* rb = j->b.Get();
        Body* a = ra ? ra->_body : nullptr;
        Body* b = rb ? rb->_body : nullptr;
        bool want = a && b && a->body && b->body && (a->dynamic || b->dynamic);
        // A Rigidbody may have been given another Body since, and the old constraint still refers
        // to the former one.
        if (j->constraint && (!want || a != j->bodyA || b != j->bodyB)) {
            _dynamics->removeConstraint(j->constraint.get());
            j->constraint.reset();
            --j->bodyA->constraints;
            --j->bodyB->constraints;
        }
        if (j->constraint || !want) continue;
        // From node space to the body's centre: with offset (0, 1, 0) and scale 2, a joint at the
        // node's origin lies at (0, -2, 0).
        btTransform fa = Offset(a->offset * a->scale).inverse() * j->frameInNodeA;
        btTransform fb = Offset(b->offset * b->scale).inverse() * j->frameInNodeB;
        const JointLimits& l = j->limits;
        if (l.hinge) {
            // Negating swaps the ends too: limits of -10 to 90 degrees become -90 to 10.
            auto hinge = std::make_unique<btHingeConstraint>(*a->body, *b->body, fa, fb, false);
            // Bullet measures the hinge angle the other way round from glm::angleAxis.
            hinge->setLimit(-l.high, -l.low);
            j->constraint = std::move(hinge);
        } else {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, fa, fb);
            cone->setLimit(l.swing, l.swing, l.twist);
            j->constraint = std::move(cone);
        }
        // True stops the two linked bodies from colliding with each other.
        _dynamics->addConstraint(j->constraint.get(), true);
        j->bodyA = a;
        j->bodyB = b;
        ++a->constraints;
        ++b->constraints;
    }
}

}  // namespace engine::physics_detail
