#pragma once
// The platform seam: a window (or an offscreen surface) with an OpenGL ES 3.0
// context, its events as plain records, buffer swaps and the clock. SDL2 stays
// behind this header; the browser backend stands beside it. It makes no GL
// calls of its own (the renderer reads the screen back for screenshots).
// Not an input system: the UI turns pointer events into clicks and drags.
#include "engine/render/GpuContext.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct PlatformOptions {
    std::string title = "Poseway";
    // Logical window size (a phone in portrait, 9:19.5). A window is shrunk to fit the display.
    int width = 540, height = 1170;
    // No window on a display: SDL's offscreen driver, rendering into a surface of the given size.
    bool offscreen = false;
    bool vsync = true;
    // Samples a pixel for smooth edges, where the device offers them (1: none; a device that
    // cannot gets none). Unset: 4 in a window and on the page, none offscreen, so that headless
    // screenshots stay the same from one machine to the next.
    std::optional<int> samples;
};

enum class PlatformEventType { Quit, Escape, PointerDown, PointerMove, PointerUp, Resized, Key };

struct PlatformEvent {
    PlatformEventType type = PlatformEventType::Quit;
    // 0 is the mouse (a drag with any button is a finger drag), 1 and up are fingers.
    int pointerId = 0;
    // Window pixels, origin top-left, y down.
    glm::vec2 position{0};
    // The same point in framebuffer pixels, origin bottom-left, y up: the overlay's screen space.
    glm::vec2 screenPosition{0};
    // Resized: the new sizes.
    glm::ivec2 windowSize{0}, drawableSize{0};
    // Key: the key's character in lower case ('r'), for developer shortcuts.
    int key = 0;
};

class Platform : public engine::GpuContext {
public:
    // Opens the window or the offscreen surface with a current GL ES 3 context;
    // null when that is impossible (no display, no GL), with the reason in `error`.
    static std::unique_ptr<Platform> Create(const PlatformOptions& options, std::string* error = nullptr);
    ~Platform() override;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Events since the last call. Never blocks.
    std::vector<PlatformEvent> PollEvents();

    glm::ivec2 GetWindowSize() const;
    glm::ivec2 GetDrawableSize() const override;
    bool IsOffscreen() const { return _offscreen; }

    void SwapBuffers();

private:
    struct Impl;
    explicit Platform(std::unique_ptr<Impl> impl, bool offscreen);
    std::unique_ptr<Impl> _impl;
    bool _offscreen;
};

// Writes RGBA (rows from the top) as a PNG through WriteOutputFile; false with the reason in `error`.
bool WritePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
              std::string* error = nullptr);

// Seconds on a steady clock, for frame timing.
double GetTime();

}  // namespace app
