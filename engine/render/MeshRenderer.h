#pragma once
// Draws meshes with materials. A MeshRenderer draws the MeshSource on its own
// node and every MeshSource below it that no nearer MeshRenderer claims, so a
// model instantiated at run time (its MeshSources made by the model loader)
// is drawn by one MeshRenderer on the model's template root. The k-th mesh
// found (this node first, then depth first) uses material slot k, or the last
// slot when there are fewer. Culling layer: the renderer's own node's layer.
//
// Shared and own materials: GetSharedMaterial() is the material as assigned
// (usually an asset other renderers use too). GetMaterial() makes this
// renderer's own copy of that slot on first use and puts it in the slot, so
// that changes through it reach no other renderer and no asset.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine {

class MeshRenderer : public Component {
public:
    // Set by content: "material" is slot 0, "materials" all slots.
    std::shared_ptr<const Material> material;
    std::vector<std::shared_ptr<const Material>> materials;

    const std::shared_ptr<const Material>& GetSharedMaterial();
    void SetSharedMaterial(std::shared_ptr<const Material> shared);
    const std::vector<std::shared_ptr<const Material>>& GetSharedMaterials();
    // Keeps the number of slots given; own copies of replaced slots are dropped.
    void SetSharedMaterials(std::vector<std::shared_ptr<const Material>> shared);

    // This renderer's own copy of a slot (made on first use from the shared one;
    // a blank material when the slot is empty).
    Material& GetMaterial(size_t slot = 0);
    bool HasOwnMaterial(size_t slot = 0) const { return slot < _own.size() && _own[slot] != nullptr; }

    // The material that slot `k` of the drawn meshes uses, or null.
    const Material* GetDrawMaterial(size_t k);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Fold();

    std::vector<std::shared_ptr<Material>> _own;
};

}  // namespace engine
