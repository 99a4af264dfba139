/*
 * Banks elapsed time and pays it out in whole steps.
 */
#include "engine/core/FixedClock.h"

namespace engine {

int FixedClock::Advance(double elapsed) {
    if (elapsed > 0) _accumulator += elapsed;
    int steps = 0;
    while (_accumulator + _slack >= _step && steps < _maxSteps) {
        _accumulator -= _step;
        ++steps;
    }
    // True only when the cap ended the loop; a remainder shorter than a step is kept.
    if (_accumulator + _slack >= _step) _accumulator = 0;
    return steps;
}

}  // namespace engine
