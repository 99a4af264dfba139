#include "game/actors/doppel/DoppelModel.h"

#include "game/actors/BodyAnimation.h"
#include "game/actors/player/PlayerAnimation.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace poseway {

void DoppelModel::Awake() { GatherRigidbodies(); }

void DoppelModel::GatherRigidbodies() {
    _rigidbodies.clear();
    for (auto* body : GetNode().GetComponentsInChildren<engine::Rigidbody>(true)) _rigidbodies.emplace_back(body);
}

void DoppelModel::Initialize(const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio) {
    // The current ratio comes at once, so the foot layer is set up straight away.
    playerHorizontalRatio.AsObservable()
        .Select([](const float& r) { return IsInFootInactiveBand(r); })
        .DistinctUntilChanged()
        .Subscribe([this](const bool& inactive) { SetActiveFlutteringFoot(!inactive); })
        .AddTo(GetNode().GetBag());
}

void DoppelModel::SetActiveFlutteringFoot(bool active) {
    _tweener.Kill();
    float from = active ? 0.0f : 1.0f;
    _tweener = GetWorld()
                   .AttachModule<engine::TweenRunner>()
                   .Float(from, 1 - from, 0.5f,
                          [this](float w) {
                              if (auto* a = bodyAnimator.Get()) a->SetLayerWeight(body_animation::kFlutterLayer, w);
                          })
                   .SetLink(*this);
}

void DoppelModel::SetPose(float normalizedTime) {
    // Most frames keep the slot's pose, and nothing but its animator moves a follower's bones.
    if (auto* a = bodyAnimator.Get()) a->Hold(body_animation::kMusclePose, 0, normalizedTime);
}

void DoppelModel::ToRagdoll() {
    if (auto* a = bodyAnimator.Get()) a->SetEnabled(false);
    // A ragdoll may have built its bodies after this model woke.
    if (_rigidbodies.empty()) GatherRigidbodies();
    glm::vec3 p = GetNode().GetPosition();
    // Up, back, and towards the course's centre line, the harder the farther out.
    for (auto& ref : _rigidbodies)
        if (auto* body = ref.Get()) body->AddImpulse({-20 * p.x, 25, -10});
}

}  // namespace poseway
