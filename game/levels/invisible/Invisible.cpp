/*
 * Makes the frozen silhouette for a wall: the marker copies the wall's hole ratio and x, then
 * InvisiblePrefab spawns a model, poses it by the ratio and shifts itself by x. The marker must be
 * filled first.
 */
#include "game/levels/invisible/Invisible.h"

#include "game/actors/BodyAnimation.h"
#include "game/levels/bodypanels/BodyPanels.h"

#include "engine/animation/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"

namespace poseway {

void InvisibleMarker::Initialize(BodyPanelRenderer& bodyPanelRenderer) {
    _horizontalRatioAndX = bodyPanelRenderer.HorizontalRatioAndX();
    // The previous level's silhouette; gone at the end of the frame, after the new one is made.
    for (auto& child : GetNode().GetChildren()) GetWorld().Destroy(*child);
}

void InvisibleModel::Awake() {
    if (!replaceMaterial) return;
    for (auto* r : GetNode().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        // A renderer without materials still gets one slot.
        size_t slots = std::max<size_t>(1, r->GetSharedMaterials().size());
        r->SetSharedMaterials(std::vector<std::shared_ptr<const engine::Material>>(slots, replaceMaterial));
    }
}

void InvisiblePrefab::Initialize(const CreateInvisibleInfo& info) {
    auto index = static_cast<size_t>(info.ModelIndex());
    // A negative index becomes a huge size_t and is turned away here too, leaving no model.
    if (index >= models.size() || !models[index]) return;
    auto& node = engine::Instantiate(GetWorld(), *models[index], &GetNode());
    _model = node.GetComponent<InvisibleModel>();
    _animator = _model ? _model->Animator() : nullptr;
    auto [ratio, x] = info.Marker() ? info.Marker()->HorizontalRatioAndX() : std::pair<float, float>{0, 0};
    if (auto* animator = _animator.Get()) {
        animator->SetSpeed(0);
        animator->Play(body_animation::kMusclePose, 0, ratio);
    }
    // The offset runs along the node's own right axis: with x at 2, a node turned half round about
    // y gets local x -2.
    GetNode().SetLocalPosition(GetNode().GetRotation() * glm::vec3(x, 0, 0));
}

}  // namespace poseway
