#pragma once
// The game clock: scaled frame time, the fixed physics step and the time
// scale. One per world, passed explicitly; there is no global clock. A frame's
// delta is taken as given: the driver that turns a display's time into frames
// is the one to cap it.
#include "engine/core/FixedClock.h"

#include <cstdint>

namespace engine {

class Time {
public:
    static constexpr float kFixedDeltaTime = 0.02f;
    // Physics steps one frame may run; the rest of a longer frame is dropped.
    static constexpr int kMaxFixedStepsPerFrame = 8;

    // Called once a frame by the loop with the frame's elapsed time; returns the
    // fixed steps due in it.
    int BeginFrame(float unscaledDelta);

    float GetDeltaTime() const { return _deltaTime; }
    float GetUnscaledDeltaTime() const { return _unscaledDeltaTime; }
    double GetTime() const { return _time; }
    double GetUnscaledTime() const { return _unscaledTime; }
    int64_t GetFrameCount() const { return _frameCount; }

    float GetTimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    float GetFixedDeltaTime() const { return kFixedDeltaTime; }

    // Inside a fixed step the fixed clock is what the step sees.
    double GetFixedTime() const { return _fixedTime; }
    void AdvanceFixed() { _fixedTime += kFixedDeltaTime; }

private:
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    double _time = 0;
    double _unscaledTime = 0;
    double _fixedTime = 0;
    int64_t _frameCount = 0;
    float _timeScale = 1;
    // Frame deltas are floats; their rounding, summed over frames, needs more slack than a double clock.
    FixedClock _fixedSteps{kFixedDeltaTime, kMaxFixedStepsPerFrame, 1e-7};
};

}  // namespace engine
