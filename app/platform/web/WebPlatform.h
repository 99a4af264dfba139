#pragma once
// What the browser backend of the platform seam tells beyond Platform.h: the
// page's safe-area insets, whether it is hidden, and vibration. Only the browser build
// has these; app::Platform and app::GetTime work there as on the desktop,
// with GetTime standing still while the page is hidden.
#include <glm/glm.hpp>

namespace app::web {

// CSS env(safe-area-inset-*) in framebuffer pixels: left, top, right, bottom.
glm::vec4 GetSafeAreaInsets();

// The page is in a background tab or the phone's screen is off.
bool IsPageHidden();

// A pulse of the phone's vibration, where the browser has navigator.vibrate (Android); nothing elsewhere.
void Vibrate(int milliseconds);

}  // namespace app::web
