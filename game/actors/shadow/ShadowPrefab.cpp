/*
 * Builds the figure's body from a chosen template, gives it the replacement material and reports
 * fade-out volumes through the observer it was handed. Awake must have found the collider before
 * Initialize runs, since the report is subscribed only when there is one. The pose is set from
 * outside through SetPose.
 */
#include "game/actors/shadow/ShadowPrefab.h"

#include "game/actors/BodyAnimation.h"
#include "game/actors/shadow/ShadowModel.h"
#include "game/levels/TriggerEvents.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"

namespace poseway {

void ShadowPrefab::Awake() { _trigger = GetComponent<engine::Collider>(); }

void ShadowPrefab::Initialize(int modelIndex, const std::shared_ptr<const engine::Material>& replaceMaterial,
                              engine::rx::Observer<ShadowPrefab*> fadeOut) {
    // An index out of range or an empty slot leaves the model null. That is only logged: the
    // trigger below is still wired, so the figure goes on reporting without a body.
    if (modelIndex >= 0 && modelIndex < static_cast<int>(models.size()) && models[static_cast<size_t>(modelIndex)]) {
        auto& node = engine::Instantiate(GetWorld(), *models[static_cast<size_t>(modelIndex)], &GetNode());
        _model = node.GetComponentInChildren<ShadowModel>(true);
    }
    if (auto* model = _model.Get())
        model->ReplaceMaterial(replaceMaterial);
    else
        engine::Log::Warning("ShadowPrefab {0} has no model {1}", GetNode().GetName(), modelIndex);

    // No once-only limit: every fade-out volume met moves the figure on by one marker.
    if (auto* trigger = _trigger.Get())
        OnTriggerEnterAsObservable(*trigger)
            .Where([](engine::Node* const& other) { return other && FindTag<IFadeOutTrigger>(*other); })
            .Subscribe([this, fadeOut](engine::Node* const&) { fadeOut.OnNext(this); })
            .AddTo(GetNode().GetBag());
}

void ShadowPrefab::SetPose(float positionRatio) {
    if (auto* animator = _model ? _model->BodyAnimator() : nullptr)
        animator->Play(body_animation::kMusclePose, 0, positionRatio);
}

}  // namespace poseway
