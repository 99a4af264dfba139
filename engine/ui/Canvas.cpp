/*
 * Derives one uniform scale from the screen and reference sizes, then describes the whole screen
 * as a rectangle in canvas units. Sizes are read on each call and nothing is cached.
 */
#include "engine/ui/Canvas.h"

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
glm::vec2 ScreenSize(const Component& c) {
    if (auto* screen = c.GetWorld().GetModule<Screen>()) return {screen->GetWidth(), screen->GetHeight()};
    return {1080, 1920};
}
}  // namespace

float Canvas::GetScaleFactor() const {
    glm::vec2 screen = ScreenSize(*this);
    // At least 1 on each axis, so the divisions below never meet a zero reference.
    glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1));
    // Blending in log space keeps a 2x wider and 2x shorter screen at scale 1 for a 0.5 match.
    float logW = std::log2(screen.x / ref.x);
    float logH = std::log2(screen.y / ref.y);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    // With twice the reference width, the same height and a 0.5 match, the logs are 1 and 0,
    // giving 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * t);
}

RectFrame Canvas::GetFrame() const {
    glm::vec2 screen = ScreenSize(*this);
    float s = GetScaleFactor();
    RectFrame f;
    f.origin = screen * 0.5f;
    f.scale = glm::vec2(s);
    glm::vec2 size = screen / s;
    f.rect = Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
    f.canvasScale = s;
    f.inCanvas = true;
    return f;
}

RectTransform& Canvas::GetRectTransform() {
    if (auto* rt = GetComponent<RectTransform>()) return *rt;
    return GetNode().AddComponent<RectTransform>();
}

void Canvas::Awake() { GetRectTransform(); }

}  // namespace engine
