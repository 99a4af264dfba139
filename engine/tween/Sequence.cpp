/*
 * Places tweens, gaps and callbacks on a sequence through a handle whose core may be gone, in
 * which case calls do nothing and chaining still works. Items share lastStart, which placing
 * updates and Join reads.
 */
#include "engine/tween/Sequence.h"

#include "engine/tween/SequenceCore.h"

namespace engine {

// The cast is unchecked, so a Sequence handle must only ever refer to a SequenceCore.
detail::SequenceCore* Sequence::Core() const { return static_cast<detail::SequenceCore*>(Lock().get()); }

Sequence& Sequence::Place(double start, const Tween& tween) {
    if (auto* s = Core()) {
        if (s->Add(start, tween._core.lock())) s->lastStart = start;
    }
    return *this;
}

Sequence& Sequence::Append(const Tween& tween) {
    auto* s = Core();
    return s ? Place(s->GetCycleDuration(), tween) : *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    auto* s = Core();
    return s ? Place(s->lastStart, tween) : *this;
}

Sequence& Sequence::Insert(float time, const Tween& tween) { return Place(time, tween); }

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto* s = Core()) {
        // A Join after an interval starts with the gap: after a 1 s tween, an interval of 0.5 sets
        // lastStart to 1 and pads to 1.5.
        s->lastStart = s->GetCycleDuration();
        s->Pad(s->lastStart + seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    auto* s = Core();
    return s ? InsertCallback(s->GetCycleDuration(), std::move(callback)) : *this;
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    if (auto* s = Core()) {
        s->AddCallback(time, std::move(callback));
        s->lastStart = time;
    }
    return *this;
}

float Sequence::GetDuration() const {
    auto* s = Core();
    return s ? s->GetCycleDuration() : 0;
}

}  // namespace engine
