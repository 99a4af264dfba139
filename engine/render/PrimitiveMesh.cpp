/*
 * Builds the cube, quad, plane and sphere in code and points a node's MeshSource at the shared
 * copy. The flat shapes come from AddFace, the sphere from a latitude grid, and each ends in
 * Finish, which settles the winding and then the bounds. GetPrimitive builds all four on its first
 * call and hands out the same const meshes from then on.
 */
#include "engine/render/PrimitiveMesh.h"

#include "engine/scene/Node.h"

#include <glm/gtc/constants.hpp>

#include <cmath>

namespace engine {
namespace {

// Front faces are counter-clockwise on screen. In this left-handed world that
// makes the plain cross product of a front triangle's edges point inwards.
void FixWinding(MeshData& m) {
    // The summed normals stand for outward, so positions and normals must be complete first. On
    // the cube's +z face a to b is -x and a to c is -x+y; their cross product is -z, the dot
    // product is negative and the order stays.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        glm::vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        glm::vec3 outward = m.normals[a] + m.normals[b] + m.normals[c];
        if (glm::dot(n, outward) > 0) std::swap(m.indices[t + 1], m.indices[t + 2]);
    }
}

void Finish(MeshData& m) {
    FixWinding(m);
    m.ComputeBounds();
}

// One face: centre c, outward normal n, up u; right follows from them.
void AddFace(MeshData& m, glm::vec3 c, glm::vec3 n, glm::vec3 u, float half) {
    // n and u must be perpendicular and of unit length, or the face comes out the wrong size.
    // Facing -z with up +y gives right = +x.
    glm::vec3 r = glm::cross(n, u);
    // Taken before the corners go in, so the indices start at this face's own vertices. Faces
    // share none, which gives the cube 24 vertices and hard edges.
    auto base = static_cast<uint32_t>(m.positions.size());
    const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (auto& k : corners) {
        m.positions.push_back(c + (r * k.x + u * k.y) * half);
        m.normals.push_back(n);
        m.uvs.push_back(k * 0.5f + 0.5f);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

std::shared_ptr<MeshData> MakeCube() {
    auto m = std::make_shared<MeshData>();
    m->name = "Cube";
    const glm::vec3 x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    AddFace(*m, -z * 0.5f, -z, y, 0.5f);
    AddFace(*m, z * 0.5f, z, y, 0.5f);
    AddFace(*m, -x * 0.5f, -x, y, 0.5f);
    AddFace(*m, x * 0.5f, x, y, 0.5f);
    AddFace(*m, y * 0.5f, y, z, 0.5f);
    AddFace(*m, -y * 0.5f, -y, -z, 0.5f);
    Finish(*m);
    return m;
}

std::shared_ptr<MeshData> MakeSphere(int rings = 16, int segments = 24) {
    auto m = std::make_shared<MeshData>();
    m->name = "Sphere";
    // Both loops include their end: the last column repeats the first one's positions with u = 1
    // instead of 0, so the texture does not run backwards across the seam. The defaults give 17 *
    // 25 = 425 vertices, from the bottom pole up.
    for (int r = 0; r <= rings; ++r) {
        float v = static_cast<float>(r) / rings, phi = v * glm::pi<float>();
        for (int s = 0; s <= segments; ++s) {
            float u = static_cast<float>(s) / segments, theta = u * glm::two_pi<float>();
            glm::vec3 n(std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta));
            m->positions.push_back(n * 0.5f);
            m->normals.push_back(n);
            m->uvs.emplace_back(u, v);
        }
    }
    auto at = [&](int r, int s) { return static_cast<uint32_t>(r * (segments + 1) + s); };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = at(r, s), b = at(r, s + 1), c = at(r + 1, s + 1), d = at(r + 1, s);
            // In the bottom row a and b meet at the pole, in the top row c and d do; the triangle
            // without area is left out.
            if (r > 0) m->indices.insert(m->indices.end(), {a, b, c});
            if (r + 1 < rings) m->indices.insert(m->indices.end(), {a, c, d});
        }
    Finish(*m);
    return m;
}

}  // namespace

std::shared_ptr<const MeshData> GetPrimitive(PrimitiveShape shape) {
    static const std::shared_ptr<const MeshData> cube = MakeCube();
    static const std::shared_ptr<const MeshData> quad = [] {
        auto m = std::make_shared<MeshData>();
        m->name = "Quad";
        AddFace(*m, glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0), 0.5f);
        Finish(*m);
        return m;
    }();
    static const std::shared_ptr<const MeshData> plane = [] {
        auto m = std::make_shared<MeshData>();
        m->name = "Plane";
        AddFace(*m, glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), 0.5f);
        Finish(*m);
        return m;
    }();
    static const std::shared_ptr<const MeshData> sphere = MakeSphere();
    switch (shape) {
        case PrimitiveShape::Cube: return cube;
        case PrimitiveShape::Quad: return quad;
        case PrimitiveShape::Plane: return plane;
        case PrimitiveShape::Sphere: return sphere;
    }
    return cube;
}

// Without a MeshSource, as may be the case before Awake, just the field changes and Awake picks it
// up.
void PrimitiveMesh::SetShape(PrimitiveShape value) {
    shape = value;
    if (auto* source = GetNode().GetComponent<MeshSource>()) source->mesh = GetPrimitive(shape);
}

void PrimitiveMesh::Awake() {
    // A MeshSource already on the node is reused and its mesh replaced.
    auto* source = GetNode().GetComponent<MeshSource>();
    if (!source) source = &GetNode().AddComponent<MeshSource>();
    source->mesh = GetPrimitive(shape);
}

}  // namespace engine
