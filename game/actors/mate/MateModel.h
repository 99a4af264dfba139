#pragma once
// A mate's body model.
#include "engine/scene/Component.h"

namespace engine {
class Animator;
}

namespace poseway {

// A mate's body: the controller whose frozen "Walk" frame shows the mate's pose.
class MateModel : public engine::Component {
public:
    engine::Ref<engine::Animator> bodyAnimator;

    engine::Animator* BodyAnimator() const { return bodyAnimator.Get(); }
};

}  // namespace poseway
