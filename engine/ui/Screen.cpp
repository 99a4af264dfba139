/*
 * Keeps the screen size and the safe area derived from it. Each setter stores its input and calls
 * UpdateSafeArea, which rebuilds the area from the insets or the fixed rectangle, whichever was
 * set last, and raises the version even if nothing changed.
 */
#include "engine/ui/Screen.h"

#include <algorithm>

namespace engine {

Screen::Screen(int width, int height) : _width(std::max(width, 1)), _height(std::max(height, 1)) { UpdateSafeArea(); }

void Screen::SetSize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
    UpdateSafeArea();
}

void Screen::SetSafeAreaInsets(float left, float top, float right, float bottom) {
    _useInsets = true;
    _insets = glm::max(glm::vec4(left, top, right, bottom), glm::vec4(0));
    UpdateSafeArea();
}

void Screen::SetSafeArea(const Rect& area) {
    _useInsets = false;
    // Stored unclipped, so growing the screen again brings back the clipped part.
    _fixedArea = area;
    UpdateSafeArea();
}

void Screen::UpdateSafeArea() {
    glm::vec2 size(_width, _height);
    glm::vec2 min, max;
    if (_useInsets) {
        min = {_insets.x, _insets.w};
        max = size - glm::vec2(_insets.z, _insets.y);
    } else {
        min = _fixedArea.GetMin();
        max = _fixedArea.GetMax();
    }
    min = glm::clamp(min, glm::vec2(0), size);
    // Clamped from min, not 0, so oversized insets give an empty area instead of a negative size.
    max = glm::clamp(max, min, size);
    _safeArea = Rect::FromMinMax(min, max);
    ++_version;
}

}  // namespace engine
