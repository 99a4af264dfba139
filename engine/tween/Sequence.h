#pragma once
// A handle to a tween sequence: tweens, intervals and callbacks on one timeline.
// Killing it kills what it holds; completing it completes them in order. A
// sequence runs its timeline linearly; its own ease is not used.
#include "engine/tween/TweenHandle.h"

namespace engine {
namespace detail {
class SequenceCore;
}

class Sequence : public TweenOps<Sequence> {
public:
    using TweenOps::TweenOps;

    // After everything added so far. The tween leaves the runner and plays as part of this.
    Sequence& Append(const Tween& tween);
    // At the same moment as the last item added.
    Sequence& Join(const Tween& tween);
    Sequence& Insert(float time, const Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);
    // One pass, without delay or loops.
    float GetDuration() const;

private:
    detail::SequenceCore* Core() const;
    Sequence& Place(double start, const Tween& tween);
};

}  // namespace engine
