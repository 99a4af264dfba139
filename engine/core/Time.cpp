/*
 * Opens a frame: moves the scaled and unscaled clocks on and counts the fixed steps due.
 */
#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

int Time::BeginFrame(float unscaledDelta) {
    _unscaledDeltaTime = std::max(unscaledDelta, 0.0f);
    _deltaTime = _unscaledDeltaTime * _timeScale;
    _time += _deltaTime;
    _unscaledTime += _unscaledDeltaTime;
    ++_frameCount;
    // Fed with scaled time, so a time scale of 0 yields no steps.
    return _fixedSteps.Advance(_deltaTime);
}

}  // namespace engine
