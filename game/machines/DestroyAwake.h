#pragma once
// Removes its node the moment it is created, not at the end of the frame:
// for nodes that only help whoever lays out the scene.
#include "engine/scene/Component.h"

namespace poseway {

class DestroyAwake : public engine::Component {
protected:
    void Awake() override;
};

}  // namespace poseway
