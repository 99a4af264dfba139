/*
 * Bakes fonts on demand per size and weight, and measures and draws text lines with them. Metrics,
 * measuring and drawing all go through GetFont, which stamps the entry with the current frame;
 * EndFrame advances that frame and drops entries not asked for lately. Without a usable font,
 * lines measure 0 and draw nothing.
 */
#include "engine/ui/FontCache.h"

#include "engine/core/Log.h"
#include "engine/render/Font.h"

#include <iterator>

namespace engine {

FontCache::FontCache(std::string regularPath, std::string boldPath, std::shared_ptr<const Font::File> regular,
                     std::shared_ptr<const Font::File> bold)
    : _paths{std::move(regularPath), std::move(boldPath)}, _files{std::move(regular), std::move(bold)} {}

FontCache::~FontCache() = default;

std::shared_ptr<Font> FontCache::GetFont(int pixelSize, bool bold) {
    if (bold && _failed[1]) bold = false;
    auto key = std::make_pair(bold, pixelSize);
    if (auto it = _fonts.find(key); it != _fonts.end()) {
        it->second.askedFrame = _frame;
        return it->second.font;
    }
    int face = bold ? 1 : 0;
    if (_failed[face]) return nullptr;
    auto file = _files[face].lock();
    // The local pointer keeps the file alive while the font is baked; the cache itself holds only
    // a weak one.
    if (!file) _files[face] = file = Font::Read(_paths[face]);
    auto font = Font::Load(file, static_cast<float>(pixelSize));
    if (!font) {
        Log::Warning("Font {0} cannot be loaded", _paths[face]);
        _failed[face] = true;
        // One failure rules out the face at every size not yet baked. The retry cannot recurse
        // again, since it asks for regular.
        return bold ? GetFont(pixelSize, false) : nullptr;
    }
    _fonts[key] = {font, _frame};
    return font;
}

void FontCache::EndFrame() {
    ++_frame;
    // A font last asked for at frame 100 stays through frame 700 and goes at 701.
    for (auto it = _fonts.begin(); it != _fonts.end();)
        it = _frame - it->second.askedFrame > kKeepFrames ? _fonts.erase(it) : std::next(it);
}

TextMetrics FontCache::GetMetrics(int pixelSize, bool bold) {
    auto font = GetFont(pixelSize, bold);
    if (!font) return {};
    return {font->GetAscent(), font->GetDescent(), font->GetLineHeight()};
}

float FontCache::MeasureLine(std::string_view utf8, int pixelSize, bool bold) {
    auto font = GetFont(pixelSize, bold);
    return font ? font->MeasureLine(utf8) : 0;
}

void FontCache::AddLine(DrawList2D& list, std::string_view utf8, int pixelSize, bool bold, const glm::vec2& pen,
                        const glm::vec2& scale, const glm::vec4& color) {
    auto font = GetFont(pixelSize, bold);
    if (!font) return;
    glm::vec2 at = pen;
    uint32_t previous = 0;
    for (char32_t cp : Font::Decode(utf8)) {
        if (previous) at.x += font->GetKerning(previous, cp) * scale.x;
        const Font::Glyph& g = font->GetGlyph(cp);
        if (g.size.x > 0 && g.size.y > 0) {
            // Glyph offsets run y down from the baseline; the screen runs y up.
            glm::vec2 topLeft(at.x + g.offset.x * scale.x, at.y - g.offset.y * scale.y);
            // With scale 1, a pen at y 200, offset y -10 and height 12 put the top at 210 and the
            // bottom at 198.
            glm::vec2 bottomRight = topLeft + glm::vec2(g.size.x * scale.x, -g.size.y * scale.y);
            const glm::vec2 corners[4] = {{topLeft.x, bottomRight.y}, bottomRight, {bottomRight.x, topLeft.y}, topLeft};
            const glm::vec2 uvs[4] = {{g.uv0.x, g.uv1.y}, g.uv1, {g.uv1.x, g.uv0.y}, g.uv0};
            list.AddQuad(DrawBatch2D::Kind::Text, font->GetAtlas(), corners, uvs, color);
        }
        at.x += g.advance * scale.x;
        previous = cp;
    }
}

}  // namespace engine
