#pragma once
// The GL context the renderer draws with, as the platform hands it over: it
// is current on this thread and tells the size of the screen's framebuffer.
// Not a window, an event source or a GL loader.
#include <glm/glm.hpp>

namespace engine {

class GpuContext {
public:
    virtual ~GpuContext() = default;
    // The screen's framebuffer in pixels (larger than the window on high-DPI screens).
    virtual glm::ivec2 GetDrawableSize() const = 0;
};

}  // namespace engine
