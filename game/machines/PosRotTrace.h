#pragma once
// Sits exactly on its target, position and rotation, after everything has moved this frame.
#include "engine/scene/Component.h"

namespace poseway {

class PosRotTrace : public engine::Component {
public:
    engine::Ref<engine::Node> target;

    void LateUpdate();
};

}  // namespace poseway
