/*
 * Lays a label's text out as one quad per visible glyph, plus the rectangle they cover, in
 * node-local units. GetQuads is the way in: it runs Layout only when the font, text, size or
 * anchor differs from the last run, and the bounds come from that same pass. Enabling and
 * disabling register the label with the renderer and, if the world has one, its TextMeshList.
 */
#include "engine/render/TextMesh.h"

#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

void TextMesh::OnEnable() {
    Renderer::Track(*this, true);
    if (auto* list = GetWorld().GetModule<TextMeshList>()) list->Add(*this);
}

void TextMesh::OnDisable() {
    Renderer::Track(*this, false);
    if (auto* list = GetWorld().GetModule<TextMeshList>()) list->Remove(*this);
}

TextMeshList::TextMeshList(World& world) {
    Fill(world, [](const TextMesh& t) { return t.IsActiveAndEnabled(); });
}

const std::vector<TextMesh::GlyphQuad>& TextMesh::GetQuads(const Font& f) {
    // Colour is left out of the check because the quads hold none.
    if (_laidFont != &f || _laidText != text || _laidSize != fontSize || _laidAnchor != anchor) Layout(f);
    return _quads;
}

void TextMesh::Layout(const Font& f) {
    _laidFont = &f;
    _laidText = text;
    _laidSize = fontSize;
    _laidAnchor = anchor;
    _quads.clear();

    // Starting with one line keeps lines.size() - 1 at zero for empty text.
    std::vector<std::u32string> lines(1);
    for (char32_t c : Font::Decode(text)) {
        if (c == U'\n')
            lines.emplace_back();
        else
            lines.back().push_back(c);
    }
    int a = static_cast<int>(anchor);
    // Relies on the enum's order: MiddleRight is 5, giving column 2, row 1.
    int column = a % 3, row = a / 3;  // 0 left/upper, 1 centre/middle, 2 right/lower
    float scale = f.GetPixelHeight() > 0 ? fontSize / f.GetPixelHeight() : 0;
    float lineHeight = f.GetLineHeight();
    // With ascent 12, descent -4, line height 20 and two lines this is 36; a middle row then puts
    // the baselines at 6 and -14.
    float blockHeight = f.GetAscent() - f.GetDescent() + lineHeight * static_cast<float>(lines.size() - 1);
    // Baseline of the first line, in font pixels with y up, so that the block sits on the anchor.
    float top = row == 0 ? 0 : row == 1 ? blockHeight * 0.5f : blockHeight;
    float baseline = top - f.GetAscent();

    glm::vec2 lo(0), hi(0);
    bool any = false;
    for (auto& line : lines) {
        float width = 0;
        for (size_t i = 0; i < line.size(); ++i) {
            width += f.GetGlyph(line[i]).advance;
            if (i + 1 < line.size()) width += f.GetKerning(line[i], line[i + 1]);
        }
        float pen = column == 0 ? 0 : column == 1 ? -width * 0.5f : -width;
        for (size_t i = 0; i < line.size(); ++i) {
            const Font::Glyph& g = f.GetGlyph(line[i]);
            if (g.size.x > 0 && g.size.y > 0) {
                GlyphQuad q;
                float x0 = pen + g.offset.x, y1 = baseline - g.offset.y;
                q.min = glm::vec2(x0, y1 - g.size.y) * scale;
                q.max = glm::vec2(x0 + g.size.x, y1) * scale;
                q.uvMin = g.uv0;
                q.uvMax = g.uv1;
                // The first quad seeds the bounds, so the origin is not drawn into them; without
                // visible glyphs they stay zero.
                lo = any ? glm::min(lo, q.min) : q.min;
                hi = any ? glm::max(hi, q.max) : q.max;
                any = true;
                _quads.push_back(q);
            }
            // Outside the size test, so that a space still moves the pen.
            pen += g.advance;
            if (i + 1 < line.size()) pen += f.GetKerning(line[i], line[i + 1]);
        }
        baseline -= lineHeight;
    }
    _boundsMin = lo;
    _boundsMax = hi;
}

}  // namespace engine
