#pragma once
// The game clock: scaled frame time with a cap, the fixed physics step and
// the time scale. One per world, passed explicitly; there is no global clock.
#include <cstdint>

namespace engine {

class Time {
public:
    // Called once a frame by the loop with the real elapsed time.
    void BeginFrame(float unscaledDelta);

    float GetDeltaTime() const { return _deltaTime; }
    float GetUnscaledDeltaTime() const { return _unscaledDeltaTime; }
    double GetTime() const { return _time; }
    double GetUnscaledTime() const { return _unscaledTime; }
    int64_t GetFrameCount() const { return _frameCount; }

    float GetTimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0 ? 0 : scale; }
    float GetFixedDeltaTime() const { return _fixedDeltaTime; }
    void SetFixedDeltaTime(float step) { _fixedDeltaTime = step; }
    // The cap on one frame's delta: a phone resuming from the background must not jump the course.
    float GetMaxDeltaTime() const { return _maxDeltaTime; }
    void SetMaxDeltaTime(float cap) { _maxDeltaTime = cap; }

    // Inside a fixed step the fixed clock is what the step sees.
    double GetFixedTime() const { return _fixedTime; }
    void AdvanceFixed() { _fixedTime += _fixedDeltaTime; }

private:
    float _deltaTime = 0;
    float _unscaledDeltaTime = 0;
    double _time = 0;
    double _unscaledTime = 0;
    double _fixedTime = 0;
    int64_t _frameCount = 0;
    float _timeScale = 1;
    float _fixedDeltaTime = 0.02f;
    float _maxDeltaTime = 1.0f / 10.0f;
};

}  // namespace engine
