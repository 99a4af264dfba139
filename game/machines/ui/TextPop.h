#pragma once
// Pops its node each time it is shown: a jump of 70 units up, then a 1 s
// bouncing drop back to where it stood, after which the node is destroyed
// when finishOnDestroy is set. Hidden mid-pop it lands at once and stays.
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

namespace poseway {

class TextPop : public engine::Component {
public:
    bool finishOnDestroy = true;

    static constexpr float kPopHeight = 70;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Sequence _sequence;
};

}  // namespace poseway
