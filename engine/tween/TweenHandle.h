#pragma once
// Handles to tweens: Tween (state and control), TweenOps (chained settings) and
// Tweener<T> (a value tween, with From and SetRelative). A handle never owns the
// tween; once the tween has ended it reads as inactive and ignores calls.
#include "engine/core/Handle.h"
#include "engine/tween/TweenCore.h"

#include <functional>
#include <memory>

namespace engine {

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : _core(core) {}

    // Running or waiting: neither killed nor completed.
    bool IsActive() const {
        auto c = _core.lock();
        return c && !c->IsEnded();
    }
    bool IsPlaying() const {
        auto c = _core.lock();
        return c && !c->IsEnded() && !c->paused;
    }
    // Stops where it stands and fires nothing; with `complete`, completes first.
    void Kill(bool complete = false) {
        if (auto c = _core.lock()) {
            if (complete) c->Complete(false);
            c->Kill();
        }
    }
    // Jumps to the end and fires OnComplete. A sequence's own callbacks run only `withCallbacks`.
    void Complete(bool withCallbacks = false) {
        if (auto c = _core.lock()) {
            c->Complete(withCallbacks);
            if (!c->parent) c->Kill();
        }
    }
    void Pause() {
        Set([](detail::TweenCore& c) { c.paused = true; });
    }
    void Play() {
        Set([](detail::TweenCore& c) { c.paused = false; });
    }

protected:
    template <class F>
    void Set(F&& f) const {
        if (auto c = _core.lock()) f(*c);
    }
    std::shared_ptr<detail::TweenCore> Lock() const { return _core.lock(); }

private:
    friend class Sequence;
    std::weak_ptr<detail::TweenCore> _core;
};

// Settings shared by value tweens and sequences; each returns the handle for chaining.
template <class D>
class TweenOps : public Tween {
public:
    using Tween::Tween;

    D& SetEase(Ease ease) {
        return Chain([=](auto& c) { c.ease = ease; });
    }
    D& SetDelay(float seconds) {
        return Chain([=](auto& c) { c.delay = seconds; });
    }
    // `count` cycles in all; -1 loops until killed.
    D& SetLoops(int count, LoopType type = LoopType::Restart) {
        return Chain([=](auto& c) {
            c.loops = count;
            c.loopType = type;
        });
    }
    D& SetIgnoreTimeScale(bool ignore = true) {
        return Chain([=](auto& c) { c.ignoreTimeScale = ignore; });
    }
    // The key that KillByTarget finds the tween by.
    D& SetTarget(const void* target) {
        return Chain([=](auto& c) { c.target = target; });
    }
    D& SetTarget(const Object& target) { return SetTarget(static_cast<const void*>(&target)); }
    // Stops the tween silently once `owner` is destroyed.
    D& SetLink(const Object& owner) {
        return Chain([life = owner.GetLife()](auto& c) {
            c.link = life;
            c.linked = true;
        });
    }
    D& OnUpdate(std::function<void()> f) {
        return Chain([&](auto& c) { c.onUpdate = std::move(f); });
    }
    D& OnComplete(std::function<void()> f) {
        return Chain([&](auto& c) { c.onComplete = std::move(f); });
    }

protected:
    template <class F>
    D& Chain(F&& f) {
        Set(f);
        return static_cast<D&>(*this);
    }
};

template <class T>
class Tweener : public TweenOps<Tweener<T>> {
public:
    using TweenOps<Tweener<T>>::TweenOps;

    // Starts from `start` instead of the value read when the tween starts; applied at once.
    Tweener& From(const T& start) {
        if (auto* v = Value()) v->SetStart(start);
        return *this;
    }
    // The end value is added to the start value read when the tween starts.
    Tweener& SetRelative(bool relative = true) {
        if (auto* v = Value()) v->relative = relative;
        return *this;
    }

private:
    detail::ValueTween<T>* Value() const { return static_cast<detail::ValueTween<T>*>(this->Lock().get()); }
};

}  // namespace engine
