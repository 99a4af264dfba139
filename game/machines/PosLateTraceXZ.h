#pragma once
// Follows its target over the ground after everything has moved this frame:
// the target's x and z, its own height.
#include "engine/scene/Component.h"

namespace poseway {

class PosLateTraceXZ : public engine::Component {
public:
    engine::Ref<engine::Node> target;

    void LateUpdate();
};

}  // namespace poseway
