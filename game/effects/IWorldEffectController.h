#pragma once
// Plays short particle effects at world positions on request.
#include "game/effects/EffectPlayInfo.h"

#include "engine/rx/Observable.h"

namespace poseway {

class IWorldEffectController {
public:
    virtual ~IWorldEffectController() = default;
    // Push a request here to play one effect, in the same call.
    virtual engine::rx::IObserver<EffectPlayInfo>& PlayStageEffect() = 0;
};

}  // namespace poseway
