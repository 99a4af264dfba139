#pragma once
// The kinds of world effect.
#include <cstdint>

namespace poseway {

// The kinds of world effect; the values travel in requests, so they are fixed.
enum class EffectType : int32_t {
    DustSmoke = 0,
    PickupHeart = 1,
    Fireworks = 2,
    SparkExplosion = 3,
};

}  // namespace poseway
