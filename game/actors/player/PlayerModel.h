#pragma once
// The player's body model.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace poseway {

// The player's body model: its controller, its rib-muscle motion, and its fall into a ragdoll.
class PlayerModel : public engine::Component {
public:
    engine::Ref<engine::Animator> bodyAnimator;
    // Scale factor over [0, 1], sampled at `ribMuscleCurveTimes`.
    std::vector<float> ribMuscleCurve;
    std::vector<engine::Ref<engine::Node>> ribMuscles;
    // Rib-muscle nodes of a model instantiated at run time, found by name below this node.
    std::vector<std::string> ribMuscleNames;

    engine::Animator* Animator() const { return bodyAnimator.Get(); }
    void ToRagdoll();
    void Update();

protected:
    void Awake() override;

private:
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    std::vector<glm::vec3> _ribMusclesInitial;
};

}  // namespace poseway
