/*
 * Walks the tree below a root, picks out the nodes that are nothing but a static mesh, and bakes
 * those sharing a material and a layer into one new child of the root. Gather collects pieces with
 * the help of AsPiece, MergeStaticMeshes groups them, and Append adds each piece to its group's
 * new MeshData. Pieces are raw pointers into the tree, which is left unchanged until gathering is
 * over.
 */
#include "engine/render/StaticMeshMerge.h"

#include "engine/animation/MeshData.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PrimitiveMesh.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <map>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct Piece {
    MeshSource* source;
    MeshRenderer* renderer;
};

// The node's mesh when the node is nothing but a plain static mesh.
bool AsPiece(Node& node, Piece& out) {
    if (!node.IsActiveInHierarchy() || node.GetChildCount() > 0) return false;
    out = {nullptr, nullptr};
    for (auto& c : node.GetAllComponents()) {
        if (auto* s = dynamic_cast<MeshSource*>(c.get()))
            out.source = s;
        else if (auto* r = dynamic_cast<MeshRenderer*>(c.get()))
            out.renderer = r;
        else if (!dynamic_cast<PrimitiveMesh*>(c.get()))
            return false;
    }
    if (!out.source || !out.renderer || !out.source->IsEnabled() || !out.renderer->IsEnabled()) return false;
    const auto& mesh = out.source->mesh;
    if (!mesh || mesh->indices.empty() || mesh->IsSkinned() || !out.source->joints.empty()) return false;
    // Append copies the whole index list into one mesh, so a piece must draw with exactly one
    // shared material.
    if (out.renderer->HasOwnMaterial(0) || out.renderer->GetSharedMaterials().size() != 1) return false;
    return out.renderer->GetSharedMaterial() != nullptr;
}

// Goes down only through active nodes without components. Any other node that is not a piece ends
// the walk there, and its children stay unmerged.
void Gather(Node& node, std::vector<Piece>& pieces) {
    for (auto& child : node.GetChildren()) {
        Piece p;
        if (AsPiece(*child, p)) {
            pieces.push_back(p);
        } else if (child->GetAllComponents().empty() && child->IsActiveInHierarchy()) {
            Gather(*child, pieces);
        }
    }
}

void Append(MeshData& out, const MeshData& in, const glm::mat4& toRoot) {
    auto base = static_cast<uint32_t>(out.positions.size());
    // The inverse transpose keeps normals perpendicular under uneven scale: with scale (2, 1, 1),
    // the normal (1, 1, 0) becomes (0.5, 1, 0) before normalising.
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(toRoot)));
    size_t n = in.positions.size();
    for (size_t i = 0; i < n; ++i) {
        out.positions.push_back(glm::vec3(toRoot * glm::vec4(in.positions[i], 1)));
        glm::vec3 normal = i < in.normals.size() ? normalMatrix * in.normals[i] : glm::vec3(0, 1, 0);
        out.normals.push_back(glm::length(normal) > 0 ? glm::normalize(normal) : normal);
        // Missing UVs or colours get defaults, so these arrays stay as long as the positions.
        out.uvs.push_back(in.uvs.size() == n ? in.uvs[i] : glm::vec2(0));
        // The mesh's own colour goes into its vertices: the merged mesh has one for all.
        glm::vec4 color = in.colors.size() == n ? in.colors[i] : glm::vec4(1);
        out.colors.push_back(color * in.baseColor);
    }
    // A mirroring transform turns the triangles over; turn them back.
    bool mirrored = glm::determinant(glm::mat3(toRoot)) < 0;
    // With base 4, the triangle 0 1 2 becomes 4 5 6, or 4 6 5 when mirrored. One or two leftover
    // indices are dropped.
    for (size_t t = 0; t + 2 < in.indices.size(); t += 3) {
        out.indices.push_back(base + in.indices[t]);
        out.indices.push_back(base + in.indices[mirrored ? t + 2 : t + 1]);
        out.indices.push_back(base + in.indices[mirrored ? t + 1 : t + 2]);
    }
}

}  // namespace

int MergeStaticMeshes(Node& root) {
    std::vector<Piece> pieces;
    Gather(root, pieces);
    // One merged mesh per material and layer, in the order the pieces were found.
    std::map<std::pair<const Material*, int>, std::vector<Piece>> groups;
    // The map sorts by material address, which can differ between runs; this list keeps the order
    // stable.
    std::vector<std::pair<const Material*, int>> order;
    for (const Piece& p : pieces) {
        std::pair key{p.renderer->GetSharedMaterial().get(), p.source->GetNode().GetLayer()};
        auto& g = groups[key];
        if (g.empty()) order.push_back(key);
        g.push_back(p);
    }
    glm::mat4 fromWorld = root.GetWorldToLocal();
    int made = 0;
    for (const auto& key : order) {
        const auto& group = groups[key];
        // A lone piece would save no draw, so it keeps its own renderer.
        if (group.size() < 2) continue;
        auto mesh = std::make_shared<MeshData>();
        mesh->name = "Merged";
        for (const Piece& p : group) Append(*mesh, *p.source->mesh, fromWorld * p.source->GetNode().GetLocalToWorld());
        mesh->ComputeBounds();
        Node& merged = root.GetWorld().CreateNode("Merged", &root);
        merged.SetLayer(key.second);
        merged.AddComponent<MeshSource>().mesh = std::move(mesh);
        merged.AddComponent<MeshRenderer>().SetSharedMaterial(group.front().renderer->GetSharedMaterial());
        for (const Piece& p : group) p.renderer->SetEnabled(false);
        ++made;
    }
    return made;
}

}  // namespace engine
