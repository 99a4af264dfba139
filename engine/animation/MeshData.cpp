/*
 * Computes a mesh's bounding box and keeps the world's MeshSourceList in step as MeshSource
 * components are enabled and disabled.
 */
#include "engine/animation/MeshData.h"

#include "engine/scene/Node.h"

namespace engine {

void MeshData::ComputeBounds() {
    boundsMin = boundsMax = positions.empty() ? glm::vec3(0) : positions[0];
    for (const glm::vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

void MeshSource::OnEnable() {
    // Without a list module nothing is recorded; the list's constructor picks up sources already
    // enabled.
    if (auto* list = GetWorld().GetModule<MeshSourceList>()) list->Add(*this);
}

void MeshSource::OnDisable() {
    if (auto* list = GetWorld().GetModule<MeshSourceList>()) list->Remove(*this);
}

MeshSourceList::MeshSourceList(World& world) {
    Fill(world, [](const MeshSource& s) { return s.IsActiveAndEnabled(); });
}

}  // namespace engine
