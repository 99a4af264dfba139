/*
 * Decides when a mate is used up. A runner's contact goes through DeactivateTrigger, which wins
 * the mate only on a matching pose, while a passed-by volume removes it whatever the pose. The
 * pose is read from the linked MatePrefab on each call, so a lost link counts as no match.
 */
#include "game/actors/mate/MateCollision.h"

#include "game/actors/mate/MateIndicator.h"
#include "game/actors/mate/MatePrefab.h"
#include "game/levels/TriggerEvents.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/physics/Collider.h"

namespace poseway {

void MateCollision::Awake() { _trigger = GetComponent<engine::Collider>(); }

void MateCollision::Start() {
    auto* trigger = _trigger.Get();
    if (!trigger) return;
    OnTriggerEnterAsObservable(*trigger)
        .Where([](engine::Node* const& other) { return other && FindTag<IPassedByTrigger>(*other); })
        .Take(1)
        .Subscribe([this](engine::Node* const&) {
            if (auto* prefab = matePrefab.Get()) prefab->PassedBy();
        })
        .AddTo(GetNode().GetBag());
}

// Replaces the x scale instead of multiplying it, so a second call with 8 still gives 8. Height
// and depth stay as the template set them.
void MateCollision::Initialize(float scale) {
    auto& node = GetNode();
    glm::vec3 s = node.GetLocalScale();
    node.SetLocalScale({scale, s.y, s.z});
}

float MateCollision::TargetPositionRatio() const {
    auto* prefab = matePrefab.Get();
    return prefab ? prefab->TargetPositionRatio() : 0.0f;
}

bool MateCollision::IsCorrectPose() const {
    auto* prefab = matePrefab.Get();
    auto* flag = prefab ? prefab->IsCorrectPose() : nullptr;
    return flag && flag->Value();
}

void MateCollision::DeactivateTrigger() {
    _isTriggerActive = false;
    // This completes the pose flag, but its last value stays readable, so the check below still
    // sees the pose held at the touch.
    if (auto* indicator = mateIndicator.Get()) indicator->Deactivate();
    if (IsCorrectPose())
        if (auto* prefab = matePrefab.Get()) prefab->Obtained();
}

}  // namespace poseway
