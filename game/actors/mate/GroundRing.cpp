/*
 * Builds a flat ring of 32 segments and hands it to the node's MeshSource, adding one if the node
 * has none. Meshes are cached by clamped width and are read-only, since rings of equal width share
 * one.
 */
#include "game/actors/mate/GroundRing.h"

#include "engine/animation/MeshData.h"
#include "engine/scene/Node.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <map>

namespace poseway {

std::shared_ptr<const engine::MeshData> GroundRing::GetMesh(float width) {
    static std::map<float, std::shared_ptr<const engine::MeshData>> made;
    // Clamped before it becomes the key, so widths of 2 and 0.95 share an entry. The upper limit
    // leaves an inner radius of 0.025, so the hole never closes.
    width = std::clamp(width, 0.01f, 0.95f);
    auto& mesh = made[width];
    if (mesh) return mesh;
    auto m = std::make_shared<engine::MeshData>();
    m->name = "GroundRing";
    constexpr int kSegments = 32;
    const float outer = 0.5f, inner = 0.5f * (1 - width);
    // Makes 33 vertex pairs for 32 segments: the last pair repeats the first one's place with u =
    // 1, so the texture does not run backwards across the seam.
    for (int s = 0; s <= kSegments; ++s) {
        float a = glm::two_pi<float>() * static_cast<float>(s) / kSegments;
        glm::vec3 dir(std::cos(a), 0, std::sin(a));
        for (float r : {inner, outer}) {
            m->positions.push_back(dir * r);
            m->normals.emplace_back(0, 1, 0);
            m->uvs.emplace_back(static_cast<float>(s) / kSegments, r == outer ? 1.0f : 0.0f);
        }
    }
    for (uint32_t s = 0; s < kSegments; ++s) {
        // Vertices come in inner, outer pairs: segment 0 takes a = 0 and b = 1 from its own pair,
        // d = 2 and c = 3 from the next.
        uint32_t a = 2 * s, b = a + 1, c = a + 3, d = a + 2;
        // Counter-clockwise seen from above: cross(b - a, c - a) points down, into the ground.
        m->indices.insert(m->indices.end(), {a, b, c, a, c, d});
    }
    m->boundsMin = {-outer, 0, -outer};
    m->boundsMax = {outer, 0, outer};
    mesh = std::move(m);
    return mesh;
}

void GroundRing::Awake() {
    auto* source = GetNode().GetComponent<engine::MeshSource>();
    if (!source) source = &GetNode().AddComponent<engine::MeshSource>();
    source->mesh = GetMesh(width);
}

}  // namespace poseway
