#pragma once
// Blinks its target: off for 0.3 s, then on for 0.5 s, and so on, each
// measured to the first frame past the limit. The excess carries over, and
// at most one switch happens per frame. The target's state in the scene is
// not read: the first switch turns it on.
#include "engine/scene/Component.h"

namespace poseway {

class SwitchOnOff : public engine::Component {
public:
    engine::Ref<engine::Node> target;

    void Update();

private:
    float _time = 0;
    bool _isOn = false;
    float _durationOn = 0.5f;
    float _durationOff = 0.3f;
};

}  // namespace poseway
