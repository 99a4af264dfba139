#pragma once
// Follows its target over the ground every frame: the target's x and z, its own height.
#include "engine/scene/Component.h"

namespace poseway {

class PosTraceXZ : public engine::Component {
public:
    engine::Ref<engine::Node> target;

    void Update();
};

}  // namespace poseway
