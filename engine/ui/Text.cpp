/*
 * Lays out a label and hands its lines to the shaper. Fill picks a bake size, splits the text,
 * places the block by its alignment and steps the baseline down line by line. The shaper measures
 * in baked pixels, which scale turns into screen pixels.
 */
#include "engine/ui/Text.h"

#include "engine/ui/TextShaper.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

namespace engine {

void Text::Fill(const GraphicDrawContext& ctx) const {
    if (!ctx.shaper || text.empty() || fontSize <= 0) return;
    const RectFrame& f = ctx.frame;
    // Baked at the canvas scale, so a scale tween stretches quads instead of baking a font per frame.
    int pixelSize = std::max(1, static_cast<int>(std::lround(fontSize * f.canvasScale)));
    // Font size 40 at canvas scale 1.5 bakes at 60 pixels; a frame scale of 3 then stretches the
    // glyphs by 3 / 1.5 = 2. The abs keeps text readable on a mirrored node.
    glm::vec2 scale = glm::abs(f.scale) / f.canvasScale;
    TextMetrics m = ctx.shaper->GetMetrics(pixelSize, bold);

    std::vector<std::string_view> lines;
    std::string_view rest = text;
    for (;;) {
        size_t nl = rest.find('\n');
        // A trailing '\n' yields an empty last line, which still counts in the block height.
        lines.push_back(rest.substr(0, nl));
        if (nl == std::string_view::npos) break;
        rest = rest.substr(nl + 1);
    }

    Rect box = f.GetScreenRect();
    int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    int row = static_cast<int>(alignment) / 3;     // 0 upper, 1 middle, 2 lower
    // descent is negative, so subtracting it adds height: three lines with lineHeight 50, ascent
    // 40 and descent -10 take 100 + 40 + 10 = 150.
    float blockHeight = ((lines.size() - 1) * m.lineHeight + m.ascent - m.descent) * scale.y;
    float top = row == 0 ? box.GetMax().y : row == 1 ? box.GetCenter().y + blockHeight * 0.5f : box.y + blockHeight;
    float baseline = top - m.ascent * scale.y;
    for (auto line : lines) {
        float width = ctx.shaper->MeasureLine(line, pixelSize, bold) * scale.x;
        float x = column == 0 ? box.x : column == 1 ? box.GetCenter().x - width * 0.5f : box.GetMax().x - width;
        if (!line.empty()) ctx.shaper->AddLine(ctx.list, line, pixelSize, bold, {x, baseline}, scale, ctx.color);
        baseline -= m.lineHeight * scale.y;
    }
}

}  // namespace engine
