#include "engine/animation/MeshData.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

void MeshData::ComputeBounds() {
    boundsMin = boundsMax = positions.empty() ? glm::vec3(0) : positions[0];
    for (const glm::vec3& p : positions) {
        boundsMin = glm::min(boundsMin, p);
        boundsMax = glm::max(boundsMax, p);
    }
}

void MeshSource::OnEnable() {
    if (auto* list = GetWorld().GetModule<MeshSourceList>()) list->Add(*this);
}

void MeshSource::OnDisable() {
    if (auto* list = GetWorld().GetModule<MeshSourceList>()) list->Remove(*this);
}

MeshSourceList& MeshSourceList::Attach(World& world) {
    if (auto* list = world.GetModule<MeshSourceList>()) return *list;
    auto& list = world.SetModule<MeshSourceList>(std::make_unique<MeshSourceList>());
    for (MeshSource* s : world.FindComponents<MeshSource>(false))
        if (s->IsActiveAndEnabled()) list.Add(*s);
    return list;
}

void MeshSourceList::Add(MeshSource& source) {
    if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end()) _sources.push_back(&source);
}

void MeshSourceList::Remove(MeshSource& source) {
    if (auto it = std::find(_sources.begin(), _sources.end(), &source); it != _sources.end()) _sources.erase(it);
}

}  // namespace engine
