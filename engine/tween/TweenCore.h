#pragma once
// The running state behind tween handles: one timeline (delay, cycles, loops)
// that value tweens, callbacks and sequences render. Used through Tween.h;
// game code never touches these.
#include "engine/tween/Ease.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>

namespace engine {

enum class LoopType { Restart, Yoyo };

namespace detail {

class TweenCore {
public:
    virtual ~TweenCore() = default;

    float delay = 0;
    int loops = 1;  // -1 loops forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    bool ignoreTimeScale = false;
    bool paused = false;
    const void* target = nullptr;
    std::weak_ptr<const char> link;  // the tween stops silently once this life ends
    bool linked = false;
    std::function<void()> onUpdate, onComplete;
    TweenCore* parent = nullptr;  // the sequence that runs it, if any

    virtual float GetCycleDuration() const = 0;
    float GetTotalDuration() const;
    double GetElapsed() const { return _elapsed; }
    bool IsKilled() const { return _killed; }
    bool IsCompleted() const { return _completed; }
    // Killed, or completed with no sequence to replay it.
    bool IsEnded() const { return _killed || (_completed && !parent); }

    void Advance(float dt) { Goto(_elapsed + dt, true, true); }
    // Moves to `time` since the tween was made, delay included. `own` fires this tween's
    // OnUpdate/OnComplete, `inner` the callbacks of what it runs.
    void Goto(double time, bool own, bool inner);
    // Jumps to the end (of the current loop when looping forever) and fires OnComplete.
    void Complete(bool inner);
    // Stops where it stands, no callbacks.
    virtual void Kill() { _killed = true; }

protected:
    // Reads start values the first time the delay has passed.
    virtual void Begin() {}
    // Shows the state at `cycleTime` within the cycle (0..GetCycleDuration()).
    virtual void Render(double cycleTime, int cycle, bool inner) = 0;
    // Shows the state before the start (a sequence replaying its children).
    virtual void Rewind(bool inner) {}
    // Counts Goto calls, so that a callback that moved this tween stops the outer move.
    unsigned _moves = 0;

private:
    double _elapsed = 0;
    bool _begun = false;
    bool _rewound = false;
    bool _completed = false;
    bool _killed = false;
};

template <class T>
T Mix(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}
inline glm::quat Mix(const glm::quat& a, const glm::quat& b, float t) { return glm::slerp(a, b, t); }
template <class T>
T Offset(const T& start, const T& by) {
    return start + by;
}
inline glm::quat Offset(const glm::quat& start, const glm::quat& by) { return start * by; }

// A value moved from a start to an end, through a setter.
template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(const T&)> setter;
    T start{}, end{};
    float duration = 0;
    bool hasStart = false;
    bool relative = false;

    float GetCycleDuration() const override { return duration; }
    void SetStart(const T& v) {
        start = v;
        hasStart = true;
        if (setter) setter(v);
    }

protected:
    void Begin() override {
        if (!hasStart && getter) start = getter();
        if (relative) end = Offset(start, end);
    }
    void Render(double cycleTime, int, bool) override {
        Apply(duration > 0 ? static_cast<float>(cycleTime / duration) : 1.0f);
    }
    void Rewind(bool) override { Apply(0); }

private:
    void Apply(float progress) {
        if (setter) setter(Mix(start, end, EvaluateEase(ease, progress)));
    }
};

// A call at one moment of a sequence.
class CallbackTween final : public TweenCore {
public:
    std::function<void()> callback;
    float GetCycleDuration() const override { return 0; }

protected:
    void Render(double, int, bool inner) override {
        if (inner && callback) callback();
    }
};

}  // namespace detail
}  // namespace engine
