#pragma once
// Something the overlay draws on its rectangle node and the pointer can hit:
// the base of Image and Text. Drawn with its colour times the tint of the
// button that targets it times the canvas groups' alpha.
#include "engine/render/DrawList2D.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectFrame.h"

#include <glm/glm.hpp>

namespace engine {

class Button;
class ITextShaper;

struct GraphicDrawContext {
    DrawList2D& list;
    const RectFrame& frame;
    glm::vec4 color;  // final colour: own colour, tint and group alpha
    ITextShaper* shaper = nullptr;
};

class Graphic : public Component {
public:
    glm::vec4 color{1};
    bool raycastTarget = true;

    // Colour multiplier from the button that uses this graphic as its target.
    glm::vec4 GetTint() const;
    void SetTintSource(Button* button);

    virtual void Fill(const GraphicDrawContext& ctx) const = 0;

private:
    Ref<Button> _tintSource;
};

}  // namespace engine
