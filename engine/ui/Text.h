#pragma once
// A text label on the overlay: lines split at '\n', aligned in its rectangle,
// drawn from a font baked at the font size times the canvas scale. It does not
// wrap or shrink to fit; long lines run past the rectangle.
#include "engine/render/TextAnchor.h"
#include "engine/ui/Graphic.h"

#include <string>

namespace engine {

class Text : public Graphic {
public:
    Text() { raycastTarget = false; }  // labels let taps through to what lies below

    std::string text;
    int fontSize = 40;  // canvas units
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;

    const std::string& GetText() const { return text; }
    void SetText(std::string value) { text = std::move(value); }

    void Fill(const GraphicDrawContext& ctx) const override;
};

}  // namespace engine
