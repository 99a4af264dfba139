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
    // Whether the screen's cameras take samples of their own: for a screen made without them because
    // they would cost at its full size even while a render scale shrinks the 3D view. At a render
    // scale of 1 the renderer then draws that view into samples and resolves them onto the screen.
    bool ViewTakesSamples() const { return _viewSamples; }
    void SetViewTakesSamples(bool on) { _viewSamples = on; }

private:
    bool _viewSamples = false;
};

}  // namespace engine
