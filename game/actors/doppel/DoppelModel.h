#pragma once
// A follower's body model: pose by ratio, fluttering feet, the fall into a ragdoll.
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"
#include "engine/tween/TweenHandle.h"

#include <vector>

namespace engine {
class Animator;
class Rigidbody;
}  // namespace engine

namespace poseway {

// A follower's body: its pose by ratio, its feet fluttering with the
// player's ratio, and its fall into a ragdoll.
class DoppelModel : public engine::Component {
public:
    engine::Ref<engine::Animator> bodyAnimator;

    engine::Animator* BodyAnimator() const { return bodyAnimator.Get(); }
    // The feet follow the player's ratio, not the follower's own place.
    void Initialize(const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio);
    void SetPose(float normalizedTime);
    void ToRagdoll();
    // The foot layer: weight 1 active, 0 inactive, a 0.5 s tween between from the far end.
    void SetActiveFlutteringFoot(bool active);

protected:
    void Awake() override;
    void OnDestroy() override { _tweener.Kill(); }

private:
    void GatherRigidbodies();

    std::vector<engine::Ref<engine::Rigidbody>> _rigidbodies;
    engine::Tween _tweener;
};

}  // namespace poseway
