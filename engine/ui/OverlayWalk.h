#pragma once
// The overlay in draw order, for drawing and for raycasts: every enabled
// graphic on an active node under an outermost canvas, with its layout, the
// alpha of the canvas groups above it and whether they block raycasts.
// Canvases by sortOrder (ties in scene order), children after parents.
#include "engine/ui/RectFrame.h"

#include <vector>

namespace engine {

class Canvas;
class Graphic;
class World;

struct OverlayItem {
    Graphic* graphic = nullptr;
    RectFrame frame;
    float alpha = 1;
    bool blocksRaycasts = true;
};

// Kept by whoever walks every frame, so that the walk reuses its buffer.
class OverlayWalk {
public:
    void Collect(World& world, std::vector<OverlayItem>& out);

private:
    std::vector<Canvas*> _roots;
};

}  // namespace engine
