#include "engine/ui/Image.h"

namespace engine {

void Image::Fill(const GraphicDrawContext& ctx) const {
    const RectFrame& f = ctx.frame;
    glm::vec2 mn = f.rect.GetMin(), mx = f.rect.GetMax();
    const glm::vec2 corners[4] = {f.ToScreen(mn), f.ToScreen({mx.x, mn.y}), f.ToScreen(mx), f.ToScreen({mn.x, mx.y})};
    // Texture rows start at the top, as the font atlas's do.
    static const glm::vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    if (texture) {
        // The renderer keeps its GPU copy on the texture, so it takes it mutable.
        ctx.list.AddQuad(DrawBatch2D::Kind::Image, std::const_pointer_cast<Texture>(texture), corners, uvs, ctx.color);
    } else {
        ctx.list.AddQuad(DrawBatch2D::Kind::Solid, nullptr, corners, uvs, ctx.color);
    }
}

}  // namespace engine
