#pragma once
// A board made of loose pieces (the node's direct children). Broken down, the
// pieces fall free under gravity with a short shove to world left, lose their
// colliders after 0.5 s, and the whole board is removed 2.5 s after the break.
// It breaks only once.
#include "game/levels/IBreakable.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Component.h"
#include "engine/tween/Sequence.h"

#include <optional>
#include <vector>

namespace poseway {

class BreakableBoard : public engine::Component, public IBreakable {
public:
    BreakableType Type() const override { return BreakableType::BreakableBoard; }
    BreakableSpecialEffectType SpecialEffectType() const override { return BreakableSpecialEffectType::None; }
    int32_t RequiredHairPower() const override { return 0; }
    ActorType TargetActorType() const override { return ActorType::Null; }

    void BreakDown() override;
    void Endure() override {}

    bool IsBroken() const { return _isBroken; }

    void FixedUpdate();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void EndShove();

    bool _isBroken = false;
    bool _enableForce = false;
    std::optional<engine::Sequence> _breakDownSequence;
    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    std::vector<engine::Ref<engine::Collider>> _colliders;
    float _force = 0;
    engine::Ref<engine::BoxCollider> _wholeCollider;
};

}  // namespace poseway
