#pragma once
// The four kinds of world effect; they differ only in their templates.
#include "game/effects/StageEffect.h"

namespace poseway {

class DustSmoke final : public StageEffect {
protected:
    bool RewindsOnPlay() const override { return true; }
};

class PickupHeart final : public StageEffect {};

class Fireworks final : public StageEffect {};

class SparkExplosion final : public StageEffect {};

}  // namespace poseway
