#pragma once
// Fits its rectangle node to the screen's safe area (clear of notches and
// rounded corners) by its anchors, whenever the screen size changes; with a
// full-screen parent and zero offsets the node spans exactly the safe area.
// A change of the safe area alone, at the same size, is not picked up.
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

#include <cstdint>

namespace engine {
class World;
}

namespace poseway {

class SimpleSafeArea : public engine::Component {
public:
    // The last screen size seen, in pixels; 0 so that the first frame fits.
    int32_t pre_w = 0;
    int32_t pre_h = 0;

    void Update();
    // Whether the screen size changed since the last call; keeps the new size.
    bool CgeckUpdateScreenSize();
    // The safe area in screen pixels; empty when the world has no screen.
    static engine::Rect GetSafeArea(engine::World& world);
};

}  // namespace poseway
