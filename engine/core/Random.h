#pragma once
// Seeded, reproducible random numbers (PCG32): the same seed gives the same
// run on every machine, unlike std distributions. Not for cryptography.
#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) { SetSeed(seed); }
    void SetSeed(uint64_t seed);
    uint32_t NextUInt();
    // [0, 1)
    float Value();
    // [min, max]
    float Range(float min, float max);
    // [min, max) like the usual integer range
    int Range(int min, int max);

private:
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

}  // namespace engine
