/*
 * A 64-bit state steps linearly, and each output is a scrambled view of the state before the step.
 * The other draws all build on NextUInt and use up one number, except an empty integer range,
 * which uses none.
 */
#include "engine/core/Random.h"

namespace engine {

void Random::SetSeed(uint64_t seed) {
    _state = 0;
    // The increment must be odd for the state to run through its full period.
    _inc = (seed << 1u) | 1u;
    NextUInt();
    _state += seed ^ 0x853c49e6748fea9bULL;
    NextUInt();
}

uint32_t Random::NextUInt() {
    uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a shift by 32, undefined when rot is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

float Random::Value() { return static_cast<float>(NextUInt() >> 8) * (1.0f / 16777216.0f); }

float Random::Range(float min, float max) {
    // Dividing by 2^24 - 1, not 2^24 as in Value, lets the largest draw reach max.
    float v = static_cast<float>(NextUInt() >> 8) * (1.0f / 16777215.0f);
    return min + (max - min) * v;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    auto span = static_cast<uint32_t>(max - min);
    return min + static_cast<int>(NextUInt() % span);
}

}  // namespace engine
