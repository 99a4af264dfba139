#pragma once
// Where a rectangle node lies on the screen: its local rectangle (relative to
// its pivot) and the map from its local units to screen pixels. The overlay's
// layout result; holds no state of its own. Rotation is not part of the overlay.
#include "engine/ui/Rect.h"

#include <glm/glm.hpp>

namespace engine {

struct RectFrame {
    glm::vec2 origin{0};    // screen position of the local origin (the pivot)
    glm::vec2 scale{1};     // screen pixels per local unit, per axis
    Rect rect;              // local rectangle, relative to the pivot
    float canvasScale = 1;  // the canvas's scale factor (text is baked at it)
    bool inCanvas = false;

    glm::vec2 ToScreen(const glm::vec2& local) const { return origin + scale * local; }
    // Screen rectangle, min and max sorted (a negative scale mirrors).
    Rect GetScreenRect() const {
        glm::vec2 a = ToScreen(rect.GetMin()), b = ToScreen(rect.GetMax());
        return Rect::FromMinMax(glm::min(a, b), glm::max(a, b));
    }
};

}  // namespace engine
