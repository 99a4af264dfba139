#pragma once
// The screen the overlay is laid out on: its size in pixels and the safe
// area (the part not covered by notches or rounded corners). The app sets it
// from the window; it is not a window or a display mode.
#include "engine/scene/World.h"
#include "engine/ui/Rect.h"

namespace engine {

class Screen final : public WorldModule {
public:
    Screen(int width = 1080, int height = 1920);

    int GetWidth() const { return _width; }
    int GetHeight() const { return _height; }
    // The safe area in screen pixels, origin bottom-left.
    const Rect& GetSafeArea() const { return _safeArea; }

    // Keeps the safe-area insets, so an emulated notch follows a resize.
    void SetSize(int width, int height);
    // Insets from each edge in pixels (as a phone reports them); the area follows later resizes.
    void SetSafeAreaInsets(float left, float top, float right, float bottom);
    // A fixed safe area; later resizes clip it to the screen.
    void SetSafeArea(const Rect& area);
    // Counts every change of size or safe area.
    uint64_t GetVersion() const { return _version; }

private:
    void UpdateSafeArea();

    int _width, _height;
    bool _useInsets = true;
    glm::vec4 _insets{0};  // left, top, right, bottom
    Rect _fixedArea;
    Rect _safeArea;
    uint64_t _version = 1;
};

}  // namespace engine
