#pragma once
// A mate's trigger volume and the touch that wins it or switches it off.
#include "game/actors/mate/IMateTrigger.h"

#include "engine/scene/Component.h"

namespace engine {
class Collider;
}

namespace poseway {

class MatePrefab;
class MateIndicator;

// A mate's trigger volume, one unit wide in x until Initialize stretches it
// over the whole course: reaching the mate's row is enough to touch it.
// The first runner's touch decides; a passed-by volume clears the mate.
class MateCollision : public engine::Component, public IMateTrigger {
public:
    engine::Ref<MatePrefab> matePrefab;
    engine::Ref<MateIndicator> mateIndicator;

    void Initialize(float scale);

    float TargetPositionRatio() const;
    bool IsTriggerActive() const override { return _isTriggerActive; }
    bool IsCorrectPose() const override;
    // Hides the light and stops further touches; a matching pose wins the mate at once.
    void DeactivateTrigger() override;

protected:
    void Awake() override;
    void Start() override;

private:
    engine::Ref<engine::Collider> _trigger;
    bool _isTriggerActive = true;
};

}  // namespace poseway
