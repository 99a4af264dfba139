/*
 * Keeps the world's tweens in a list and advances them once a frame from an Update hook. Killing a
 * tween only marks it; the next tick drops it from the list, along with tweens that a sequence has
 * taken over. Loops that can fire callbacks walk a copy of the list, since a callback may add
 * tweens.
 */
#include "engine/tween/TweenRunner.h"

#include "engine/tween/SequenceCore.h"

#include <algorithm>

namespace engine {

TweenRunner::TweenRunner(World& world) : _world(world) {
    _hook = world.AddHook(
        FrameHook::Update, [this] { Tick(); }, kTweenHookOrder);
}

void TweenRunner::Add(std::shared_ptr<detail::TweenCore> tween) {
    // Overwrites the ease, so a tween's own ease must be set after it is added.
    tween->ease = _defaultEase;
    _tweens.push_back(std::move(tween));
}

Sequence TweenRunner::CreateSequence() {
    auto s = std::make_shared<detail::SequenceCore>();
    Add(s);
    return Sequence(s);
}

void TweenRunner::Tick() {
    const Time& time = _world.GetTime();
    // Tweens made during the tick start with the next one.
    _running.assign(_tweens.begin(), _tweens.end());
    for (auto& t : _running) {
        // Checked when each tween's turn comes, because a callback earlier in this tick may have
        // killed or paused it or put it in a sequence.
        if (t->IsEnded() || t->parent || t->paused) continue;
        t->Advance(t->ignoreTimeScale ? time.GetUnscaledDeltaTime() : time.GetDeltaTime());
    }
    std::erase_if(_tweens, [](const std::shared_ptr<detail::TweenCore>& t) {
        if (t->parent) return true;
        if (!t->IsEnded()) return false;
        t->Kill();  // a finished sequence lets go of its children too
        return true;
    });
    _running.clear();
}

int TweenRunner::KillByTarget(const void* target, bool complete) {
    int n = 0;
    auto running = _tweens;
    for (auto& t : running) {
        if (t->target != target || t->parent || t->IsEnded()) continue;
        if (complete) t->Complete(false);
        t->Kill();
        ++n;
    }
    return n;
}

int TweenRunner::KillAll(bool complete) {
    int n = 0;
    auto running = _tweens;
    for (auto& t : running) {
        if (t->parent || t->IsEnded()) continue;
        if (complete) t->Complete(false);
        t->Kill();
        ++n;
    }
    return n;
}

int TweenRunner::GetActiveCount() const {
    return static_cast<int>(
        std::count_if(_tweens.begin(), _tweens.end(), [](auto& t) { return !t->parent && !t->IsEnded(); }));
}

}  // namespace engine
