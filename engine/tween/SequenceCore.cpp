/*
 * Moves a set of child tweens along one timeline. TweenCore::Goto calls Render, which passes each
 * child its own local time through MoveChildren. Callbacks are children too, and may kill or move
 * this sequence, so the loop stops once that happens.
 */
#include "engine/tween/SequenceCore.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace engine::detail {

bool SequenceCore::Add(double start, std::shared_ptr<TweenCore> child) {
    if (!child || child->IsEnded() || child->parent || child.get() == this) {
        Log::Warning("Sequence: a tween that ended or already runs in a sequence cannot be added");
        return false;
    }
    // An endless child would make the cycle infinite, and nothing could be appended after it.
    if (child->loops < 0) {
        Log::Warning("Sequence: a tween that loops forever runs once inside a sequence");
        child->loops = 1;
    }
    child->parent = this;
    _entries.push_back({start, std::move(child)});
    return true;
}

void SequenceCore::AddCallback(double start, std::function<void()> callback) {
    auto c = std::make_shared<CallbackTween>();
    c->callback = std::move(callback);
    c->parent = this;
    _entries.push_back({start, std::move(c)});
}

float SequenceCore::GetCycleDuration() const {
    double end = _padEnd;
    // Computed on each call, so later changes to a child's delay or loops count.
    for (auto& e : _entries) end = std::max(end, e.start + e.tween->GetTotalDuration());
    return static_cast<float>(end);
}

void SequenceCore::Kill() {
    TweenCore::Kill();
    for (auto& e : _entries) e.tween->Kill();
}

bool SequenceCore::MoveChildren(double time, bool inner) {
    const unsigned move = _moves;
    // Forward in the order added, backward in reverse, so that later items win on a shared value.
    const bool forward = time >= _time;
    _time = time;
    const size_t n = _entries.size();
    for (size_t k = 0; k < n; ++k) {
        Entry& e = _entries[forward ? k : n - 1 - k];
        const double local = time - e.start;
        // A child already at this local time is not moved again.
        if (e.visited && e.last == local) continue;
        e.visited = true;
        e.last = local;
        auto child = e.tween;
        child->Goto(local, inner, inner);
        if (IsKilled() || move != _moves) return false;
    }
    return true;
}

void SequenceCore::Render(double cycleTime, int cycle, bool inner) {
    // With a 2 s cycle, stepping from 1.9 to 2.1 moves the children to 2, rewinds them, then moves
    // them to 0.1. Yoyo skips this, as its next pass runs back from the end.
    if (_cycle >= 0 && cycle != _cycle && loopType == LoopType::Restart) {
        // Finish the pass that ended, then start the next from the top.
        if (!MoveChildren(GetCycleDuration(), inner)) return;
        Rewind(inner);
    }
    _cycle = cycle;
    MoveChildren(cycleTime, inner);
}

void SequenceCore::Rewind(bool inner) {
    // Far enough back to put children before their start, where Goto rewinds them.
    MoveChildren(-1e9, inner);
    _time = -1;
}

}  // namespace engine::detail
