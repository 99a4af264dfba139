#pragma once
// What overlay text needs of a font: line metrics, line widths and glyph
// quads at a pixel size. FontCache is the real one; tests use a stand-in so
// that layout can be checked without a font file. Not a text layout engine.
#include "engine/render/DrawList2D.h"

#include <glm/glm.hpp>

#include <string_view>

namespace engine {

struct TextMetrics {
    float ascent = 0;   // above the baseline, pixels
    float descent = 0;  // below the baseline, negative
    float lineHeight = 0;
};

class ITextShaper {
public:
    virtual ~ITextShaper() = default;
    virtual TextMetrics GetMetrics(int pixelSize, bool bold) = 0;
    // Width of one line (no line breaks) in pixels at `pixelSize`.
    virtual float MeasureLine(std::string_view utf8, int pixelSize, bool bold) = 0;
    // Adds the glyph quads of one line, its pen starting on the baseline at
    // `pen` (screen pixels), each font pixel drawn as `scale` screen pixels.
    virtual void AddLine(DrawList2D& list, std::string_view utf8, int pixelSize, bool bold, const glm::vec2& pen,
                         const glm::vec2& scale, const glm::vec4& color) = 0;
    // Once a frame, after the overlay's text is laid out: what no frame has asked for in a while
    // may be let go.
    virtual void EndFrame() {}
};

}  // namespace engine
