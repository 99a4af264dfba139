#pragma once
// A text label on the overlay: lines split at '\n', aligned in its rectangle,
// drawn from a font baked at the font size times the canvas scale. It does not
// wrap: a text too wide or too tall for its plate (its own rectangle, or
// fitWithin's) shrinks as a whole until it fits, and moves inside the plate
// where its own rectangle lies partly outside. A scale tween on a text with a
// fixed plate thus grows it only as far as the plate.
#include "engine/render/TextAnchor.h"
#include "engine/ui/Graphic.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RectTransform;

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // labels let taps through to what lies below

    std::string text;
    int fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // The plate the text must stay inside, when not its own rectangle.
    Ref<RectTransform> fitWithin;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    void Fill(const GraphicDrawContext& ctx) const override;

private:
    struct Line {
        std::string_view text;
        float width = 0;
        float x = 0;
    };
    // Fill's lines, kept between frames so that a label drawn every frame allocates nothing.
    mutable std::vector<Line> _lines;
};

}  // namespace engine
