#pragma once
// The root of a screen-space overlay: lays its subtree out on the Screen,
// scaling a reference resolution to the screen by width, height or between
// them, and orders overlays by sortOrder. Not a world-space panel.
#include "engine/scene/Component.h"
#include "engine/ui/RectFrame.h"

#include <glm/glm.hpp>

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0;
    // Higher draws later, on top.
    int sortOrder = 0;

    float GetScaleFactor() const;
    // The whole screen, in canvas units around its centre.
    RectFrame GetFrame() const;
    // The canvas node's rectangle (added with the canvas when the node has none).
    RectTransform& GetRectTransform();

protected:
    void Awake() override;
};

}  // namespace engine
