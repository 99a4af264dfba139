#pragma once
// Screen-space quads for the overlay: solid, textured or text (font atlas
// coverage in the red channel). The UI fills it; the renderer draws it in order.
#include "engine/render/Texture.h"

#include <glm/glm.hpp>

#include <vector>

namespace engine {

struct Vertex2D {
    glm::vec2 position;  // screen pixels, origin bottom-left, y up
    glm::vec2 uv;
    glm::vec4 color;
};

struct DrawBatch2D {
    enum class Kind { Solid, Image, Text };
    Kind kind = Kind::Solid;
    std::shared_ptr<Texture> texture;  // none for Solid
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    // Scissor in screen pixels (x, y, w, h); w < 0 means none.
    glm::ivec4 clip{0, 0, -1, -1};
};

struct DrawList2D {
    std::vector<Vertex2D> vertices;
    std::vector<uint32_t> indices;
    std::vector<DrawBatch2D> batches;

    void Clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
    // Adds a quad (corners bottom-left, bottom-right, top-right, top-left), merging with the last batch when it can.
    void AddQuad(DrawBatch2D::Kind kind, const std::shared_ptr<Texture>& texture, const glm::vec2 corners[4],
                 const glm::vec2 uvs[4], const glm::vec4& color) {
        if (batches.empty() || batches.back().kind != kind || batches.back().texture != texture) {
            DrawBatch2D b;
            b.kind = kind;
            b.texture = texture;
            b.firstIndex = static_cast<uint32_t>(indices.size());
            batches.push_back(b);
        }
        auto base = static_cast<uint32_t>(vertices.size());
        for (int i = 0; i < 4; ++i) vertices.push_back({corners[i], uvs[i], color});
        for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) indices.push_back(base + i);
        batches.back().indexCount += 6;
    }
};

}  // namespace engine
