#pragma once
// Keeps level with its target along the course (z) after everything has moved
// this frame; its own x and y never change.
#include "engine/scene/Component.h"

namespace poseway {

class PosTraceZ : public engine::Component {
public:
    engine::Ref<engine::Node> target;

    void LateUpdate();
};

}  // namespace poseway
