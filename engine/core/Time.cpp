/*
 * Clamps the real delta to between 0 and the cap before scaling, so both clocks leave out time
 * beyond it.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

void Time::BeginFrame(float unscaledDelta) {
    _unscaledDeltaTime = std::clamp(unscaledDelta, 0.0f, _maxDeltaTime);
    _deltaTime = _unscaledDeltaTime * _timeScale;
    _time += _deltaTime;
    _unscaledTime += _unscaledDeltaTime;
    ++_frameCount;
}

}  // namespace engine
