#pragma once
// The world's tween runner: makes tweens and sequences and moves them once a
// frame in the Update hooks, by the scaled frame time (or the real one for a
// tween that ignores the time scale). One per world; no global tween list.
#include "engine/scene/World.h"
#include "engine/tween/Sequence.h"

#include <memory>
#include <vector>

namespace engine {

// Update-hook order of the runner: after the every-frame streams, before default hooks.
inline constexpr int kTweenHookOrder = -100;

class TweenRunner final : public WorldModule {
public:
    explicit TweenRunner(World& world);
    TweenRunner(const TweenRunner&) = delete;
    TweenRunner& operator=(const TweenRunner&) = delete;

    // Tweens what `getter` reads to `end` through `setter`. T: float, glm::vec2/3/4 (colours), glm::quat.
    template <class T>
    Tweener<T> To(std::function<T()> getter, std::function<void(const T&)> setter, const T& end, float duration) {
        auto v = std::make_shared<detail::ValueTween<T>>();
        v->getter = std::move(getter);
        v->setter = std::move(setter);
        v->end = end;
        v->duration = duration;
        Add(v);
        return Tweener<T>(v);
    }
    // A value from `from` to `to` handed to `onValue` (a layer weight, a fade).
    template <class T>
    Tweener<T> Value(const T& from, const T& to, float duration, std::function<void(const T&)> onValue) {
        auto t = To<T>({}, std::move(onValue), to, duration);
        t.From(from);
        return t;
    }
    Tweener<float> Float(float from, float to, float duration, std::function<void(float)> onValue) {
        return Value<float>(from, to, duration, [f = std::move(onValue)](const float& v) { f(v); });
    }
    Sequence CreateSequence();

    // Kills the running tweens and sequences with this target (not those inside sequences).
    int KillByTarget(const void* target, bool complete = false);
    int KillByTarget(const Object& target, bool complete = false) {
        return KillByTarget(static_cast<const void*>(&target), complete);
    }
    int KillAll(bool complete = false);
    // Tweens and sequences running on their own (not counting those inside sequences).
    int GetActiveCount() const;

    Ease GetDefaultEase() const { return _defaultEase; }
    void SetDefaultEase(Ease ease) { _defaultEase = ease; }

private:
    void Add(std::shared_ptr<detail::TweenCore> tween);
    void Tick();

    World& _world;
    rx::Subscription _hook;
    Ease _defaultEase = Ease::OutQuad;
    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
    std::vector<std::shared_ptr<detail::TweenCore>> _running;  // Tick's copy, kept for its room
};

}  // namespace engine
