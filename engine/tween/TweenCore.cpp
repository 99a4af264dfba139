/*
 * Maps an absolute time to a pass and a local time, then calls Render. Complete is a Goto to the
 * end. Rendering and callbacks can re-enter, so a changed _moves makes the outer call give up.
 */
#include "engine/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::detail {
namespace {
// Elapsed time sums float frame deltas; 50 frames of 0.02 s must end a 1 s tween.
constexpr double kEpsilon = 1e-5;
}  // namespace

float TweenCore::GetTotalDuration() const {
    if (loops < 0) return std::numeric_limits<float>::infinity();
    // A delay of 0.5 and three loops of 2 s give 6.5; the delay counts once.
    return delay + GetCycleDuration() * static_cast<float>(std::max(loops, 1));
}

void TweenCore::Goto(double time, bool own, bool inner) {
    if (_killed) return;
    if (linked && link.expired()) {
        Kill();
        return;
    }
    const unsigned move = ++_moves;
    _elapsed = time;
    if (time + kEpsilon < delay) {
        if (_begun && !_rewound) {
            _rewound = true;
            Rewind(inner);
        }
        _completed = false;
        return;
    }
    _rewound = false;
    if (!_begun) {
        _begun = true;
        Begin();
    }
    const double cycle = GetCycleDuration();
    const bool finished = cycle <= 0 || (loops >= 0 && time + kEpsilon >= GetTotalDuration());
    if (finished && _completed) return;

    // A finished tween lands on the end of its last pass; two Yoyo loops therefore end at local
    // time 0.
    int index = std::max(loops, 1) - 1;
    double local = cycle;
    if (!finished) {
        const double u = std::max(0.0, time - delay);
        // Delay 0.5, cycle 2 and time 5 give u = 4.5, so index 2 and local 0.5.
        index = static_cast<int>(std::floor(u / cycle));
        local = u - index * cycle;
    }
    const bool backwards = loopType == LoopType::Yoyo && index % 2 == 1;
    Render(backwards ? cycle - local : local, index, inner);
    if (_killed || move != _moves) return;
    if (own && onUpdate) onUpdate();
    if (_killed || move != _moves) return;
    _completed = finished;
    if (finished && own && onComplete) onComplete();
}

void TweenCore::Complete(bool inner) {
    if (_killed) return;
    if (loops < 0) {
        const double cycle = GetCycleDuration();
        const double u = std::max(0.0, _elapsed - delay);
        // Ends an endless tween with its current pass: u = 4.5 and cycle 2 give 3 loops.
        loops = cycle > 0 ? static_cast<int>(std::floor(u / cycle)) + 1 : 1;
    }
    Goto(GetTotalDuration(), true, inner);
}

}  // namespace engine::detail
