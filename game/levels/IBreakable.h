#pragma once
// What a breakable course prop says about itself and the two ways a runner
// can meet it: break it down or endure it.
#include "game/actors/ActorType.h"

#include <cstdint>

namespace poseway {

enum class BreakableType : int32_t { BreakableBoard = 0 };

enum class BreakableSpecialEffectType : int32_t { None = 0, SlowMotion = 1 };

class IBreakable {
public:
    virtual ~IBreakable() = default;
    virtual BreakableType Type() const = 0;
    virtual BreakableSpecialEffectType SpecialEffectType() const = 0;
    virtual int32_t RequiredHairPower() const = 0;
    virtual ActorType TargetActorType() const = 0;
    virtual void BreakDown() = 0;
    virtual void Endure() = 0;
};

}  // namespace poseway
