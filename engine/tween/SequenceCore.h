#pragma once
// The running state of a sequence: children placed on one timeline and moved
// together. Used through Sequence.h.
#include "engine/tween/TweenCore.h"

#include <vector>

namespace engine::detail {

class SequenceCore final : public TweenCore {
public:
    // Places `child` at `start` seconds; false when it cannot be taken.
    bool Add(double start, std::shared_ptr<TweenCore> child);
    void AddCallback(double start, std::function<void()> callback);
    // Lengthens the timeline to at least `end` (intervals).
    void Pad(double end) { _padEnd = std::max(_padEnd, end); }

    float GetCycleDuration() const override;
    void Kill() override;

    // Where Join puts the next child: the start of the last item added.
    double lastStart = 0;

protected:
    void Render(double cycleTime, int cycle, bool inner) override;
    void Rewind(bool inner) override;

private:
    struct Entry {
        double start;
        std::shared_ptr<TweenCore> tween;
        bool visited = false;
        double last = 0;
    };
    // Moves every child to `time` of this sequence; false when a callback moved or ended the sequence.
    bool MoveChildren(double time, bool inner);

    std::vector<Entry> _entries;
    double _padEnd = 0;
    double _time = -1;
    int _cycle = -1;
};

}  // namespace engine::detail
