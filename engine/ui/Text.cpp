#include "engine/ui/Text.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextShaper.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Glyphs reach a little past their advance and the line's ascent; kept this share of a line clear of the edge.
constexpr float kEdgeShare = 0.06f;

// The shift that moves [lo, hi] inside [min, max], when it is no longer than that.
float ShiftInside(float lo, float hi, float min, float max) {
    if (lo < min) return min - lo;
    if (hi > max) return max - hi;
    return 0;
}
}  // namespace

void Text::Fill(const GraphicDrawContext& ctx) const {
    if (!ctx.shaper || text.empty() || fontSize <= 0) return;
    const RectFrame& f = ctx.frame;
    // Baked at the canvas scale, so a scale tween stretches quads instead of baking a font per frame.
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * f.canvasScale)));
    glm::vec2 scale = glm::abs(f.scale) / f.canvasScale;
    TextMetrics m = ctx.shaper->GetMetrics(pixelSize, bold);

    auto& lines = _lines;
    lines.clear();
    std::string_view rest = text;
    for (;;) {
        size_t nl = rest.find('\n');
        lines.push_back({rest.substr(0, nl)});
        if (nl == std::string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    float widest = 0;
    for (auto& line : lines) {
        line.width = ctx.shaper->MeasureLine(line.text, pixelSize, bold);
        widest = std::max(widest, line.width);
    }
    const float blockUnits = (lines.size() - 1) * m.lineHeight + m.ascent - m.descent;

    Rect box = f.GetScreenRect();
    Rect plate = box;
    if (auto* within = fitWithin.Get(); within && within->GetNode().IsActiveInHierarchy())
        plate = within->GetScreenRect();
    // Shrink the whole block, both ways alike, until it fits the plate less its edge.
    float edge = kEdgeShare * m.lineHeight;
    float fit = 1;
    if (float w = (widest + 2 * edge) * scale.x; w > plate.width) fit = std::min(fit, plate.width / w);
    if (float h = (blockUnits + 2 * edge) * scale.y; h > plate.height) fit = std::min(fit, plate.height / h);
    scale *= std::max(fit, 0.0f);
    edge *= scale.x;

    int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    float blockHeight = blockUnits * scale.y;
    float top = row == 0 ? box.GetMax().y : row == 1 ? box.GetCenter().y + blockHeight * 0.5f : box.y + blockHeight;
    float left = 1e30f, right = -1e30f;
    for (auto& line : lines) {
        float width = line.width * scale.x;
        float x = column == 0 ? box.x : column == 1 ? box.GetCenter().x - width * 0.5f : box.GetMax().x - width;
        line.x = x;
        left = std::min(left, x);
        right = std::max(right, x + width);
    }
    // Where its own rectangle pokes out of the plate, the block moves in.
    glm::vec2 shift(ShiftInside(left - edge, right + edge, plate.x, plate.GetMax().x),
                    ShiftInside(top - blockHeight - edge, top + edge, plate.y, plate.GetMax().y));
    if (plate == box) shift = glm::vec2(0);
    float baseline = top + shift.y - m.ascent * scale.y;
    for (auto& line : lines) {
        if (!line.text.empty())
            ctx.shaper->AddLine(ctx.list, line.text, pixelSize, bold, {line.x + shift.x, baseline}, scale, ctx.color);
        baseline -= m.lineHeight * scale.y;
    }
}

}  // namespace engine
