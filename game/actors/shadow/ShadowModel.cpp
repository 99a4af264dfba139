/*
 * Gathers the mesh renderers at and below its node once, on waking, and later changes their
 * materials or visibility through those stored references, passing over any that no longer
 * resolve.
 */
#include "game/actors/shadow/ShadowModel.h"

#include "engine/render/MeshRenderer.h"

namespace poseway {

void ShadowModel::Awake() {
    for (auto* renderer : GetNode().GetComponentsInChildren<engine::MeshRenderer>()) _renderers.emplace_back(renderer);
}

void ShadowModel::ReplaceMaterial(const std::shared_ptr<const engine::Material>& material) {
    for (auto& ref : _renderers) {
        auto* renderer = ref.Get();
        if (!renderer) continue;
        auto list = renderer->GetSharedMaterials();
        // A renderer without slots would draw in the default look: give it one.
        if (list.empty()) list.emplace_back();
        // The slots all share one material pointer, and their number stays as the renderer had it.
        for (auto& slot : list) slot = material;
        renderer->SetSharedMaterials(std::move(list));
    }
}

void ShadowModel::SetVisible(bool visible) {
    for (auto& ref : _renderers)
        if (auto* renderer = ref.Get()) renderer->SetEnabled(visible);
}

}  // namespace poseway
