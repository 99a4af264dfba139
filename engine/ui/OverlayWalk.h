#pragma once
// The overlay in draw order, for drawing and for raycasts: every enabled
// graphic on an active node under an outermost canvas, with its layout, the
// alpha of the canvas groups above it and whether they block raycasts.
// Canvases by sortOrder (ties in scene order), children after parents.
#include "engine/ui/RectFrame.h"

#include <vector>

namespace engine {

class Graphic;
class World;

struct OverlayItem {
    Graphic* graphic = nullptr;
    RectFrame frame;
    float alpha = 1;
    bool blocksRaycasts = true;
};

class OverlayWalk {
public:
    static void Collect(World& world, std::vector<OverlayItem>& out);
};

}  // namespace engine
