/*
 * Swaps the ground's mesh between the whole box and a copy with a rectangular gap. Start builds
 * the copy once, from the node's placement at that moment, so moving the node or changing the
 * corners later does not move the gap. SetCourseLaid may come before Start: the flag is kept,
 * Apply does nothing without a mesh, and Start applies it at the end.
 */
#include "game/levels/Backdrop.h"

#include "engine/scene/Node.h"

#include <algorithm>
#include <array>

namespace poseway {
namespace {

// The box's mesh without the middle of its x-z span: the four boxes around the gap, in the box's space.
std::shared_ptr<engine::MeshData> Around(const engine::MeshData& box, glm::vec2 gapMin, glm::vec2 gapMax) {
    glm::vec3 lo = box.boundsMin, hi = box.boundsMax;
    gapMin = glm::clamp(gapMin, glm::vec2(lo.x, lo.z), glm::vec2(hi.x, hi.z));
    gapMax = glm::clamp(gapMax, gapMin, glm::vec2(hi.x, hi.z));
    // For a box of 0 to 10 both ways and a gap of x 4 to 6, z 2 to 8, the pieces are x 0 to 4 and
    // 6 to 10 at full depth, then x 4 to 6 at z 0 to 2 and at z 8 to 10.
    const std::array<std::pair<glm::vec2, glm::vec2>, 4> pieces = {{
        {{lo.x, lo.z}, {gapMin.x, hi.z}},
        {{gapMax.x, lo.z}, {hi.x, hi.z}},
        {{gapMin.x, lo.z}, {gapMax.x, gapMin.y}},
        {{gapMin.x, gapMax.y}, {gapMax.x, hi.z}},
    }};
    auto out = std::make_shared<engine::MeshData>();
    out->name = box.name;
    out->baseColor = box.baseColor;
    // A flat ground has no height to scale by.
    glm::vec3 size = glm::max(hi - lo, glm::vec3(1e-20f));
    size_t n = box.positions.size();
    bool normals = box.normals.size() == n, uvs = box.uvs.size() == n;
    for (const auto& [a, b] : pieces) {
        if (a.x >= b.x || a.y >= b.y) continue;
        glm::vec3 from(a.x, lo.y, a.y), to(b.x, hi.y, b.y);
        auto base = static_cast<uint32_t>(out->positions.size());
        for (size_t i = 0; i < n; ++i) {
            // Each vertex keeps its relative place: x 5 in a box of 0 to 10 gives t 0.5, which is
            // x 2 in a piece of 0 to 4.
            glm::vec3 t = (box.positions[i] - lo) / size;
            out->positions.push_back(from + t * (to - from));
            if (normals) out->normals.push_back(box.normals[i]);
            if (uvs) out->uvs.push_back(box.uvs[i]);
        }
        for (uint32_t k : box.indices) out->indices.push_back(base + k);
    }
    out->ComputeBounds();
    return out;
}

}  // namespace

void Backdrop::Start() {
    auto* source = GetNode().GetComponent<engine::MeshSource>();
    if (!source || !source->mesh) return;
    _whole = source->mesh;
    glm::mat4 toLocal = GetNode().GetWorldToLocal();
    glm::vec3 a(toLocal * glm::vec4(courseMin.x, 0, courseMin.y, 1)),
        b(toLocal * glm::vec4(courseMax.x, 0, courseMax.y, 1));
    // A rotated node can swap the order of the corners, so min and max sort them again in its own
    // space.
    _around = Around(*_whole, glm::min(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)),
                     glm::max(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z)));
    Apply();
}

void Backdrop::SetCourseLaid(bool laid) {
    _laid = laid;
    Apply();
}

void Backdrop::Apply() {
    auto* source = GetNode().GetComponent<engine::MeshSource>();
    if (source && _whole) source->mesh = _laid ? _around : _whole;
}

}  // namespace poseway
