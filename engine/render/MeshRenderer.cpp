/*
 * Keeps the slots in `materials` in step with the renderer's own copies in `_own`. Accessors first
 * fold a pending `material` into slot 0, except SetSharedMaterials, which discards it because its
 * list replaces every slot. Replacing a shared material also drops the own copy, so the next
 * GetMaterial copies afresh.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/Renderer.h"

namespace engine {

void MeshRenderer::Awake() { Renderer::Track(*this, true); }
void MeshRenderer::OnDestroy() { Renderer::Track(*this, false); }

// Content may set `material` after `materials`, or game code may assign it at
// any time: it always means slot 0.
void MeshRenderer::Fold() {
    // Null means nothing is pending, so slot 0 stays as it is; SetSharedMaterial(nullptr) empties
    // it.
    if (!material) return;
    if (materials.empty()) materials.emplace_back();
    materials[0] = std::move(material);
    material = nullptr;
    if (!_own.empty()) _own[0] = nullptr;
}

const std::shared_ptr<const Material>& MeshRenderer::GetSharedMaterial() {
    static const std::shared_ptr<const Material> none;
    Fold();
    return materials.empty() ? none : materials[0];
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<const Material> shared) {
    Fold();
    if (materials.empty()) materials.emplace_back();
    materials[0] = std::move(shared);
    if (!_own.empty()) _own[0] = nullptr;
}

const std::vector<std::shared_ptr<const Material>>& MeshRenderer::GetSharedMaterials() {
    Fold();
    return materials;
}

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<const Material>> shared) {
    material = nullptr;
    materials = std::move(shared);
    _own.clear();
}

Material& MeshRenderer::GetMaterial(size_t slot) {
    Fold();
    if (materials.size() <= slot) materials.resize(slot + 1);
    if (_own.size() < materials.size()) _own.resize(materials.size());
    if (!_own[slot]) {
        _own[slot] = materials[slot] ? std::make_shared<Material>(*materials[slot]) : std::make_shared<Material>();
        // Slot and `_own` share one object, so changes through the returned reference show up in
        // GetDrawMaterial.
        materials[slot] = _own[slot];
    }
    return *_own[slot];
}

const Material* MeshRenderer::GetDrawMaterial(size_t k) {
    Fold();
    if (materials.empty()) return nullptr;
    // With two slots, k = 0, 1, 2, 3 picks slots 0, 1, 1, 1.
    return materials[k < materials.size() ? k : materials.size() - 1].get();
}

}  // namespace engine
