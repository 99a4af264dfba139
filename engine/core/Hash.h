#pragma once
// FNV-1a, 64 bits: quick, and enough to tell files, keys and frames apart; not
// a guard against forgery.
#include <cstddef>
#include <cstdint>

namespace engine {

inline constexpr uint64_t kHashSeed = 0xcbf29ce484222325ull;
inline constexpr uint64_t kHashPrime = 0x100000001b3ull;

// `h` carried on over `size` more bytes; start from kHashSeed.
inline uint64_t HashMore(uint64_t h, const void* data, size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * kHashPrime;
    return h;
}

}  // namespace engine
