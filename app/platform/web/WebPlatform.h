#pragma once
// What the browser backend of the platform seam tells beyond Platform.h: the
// page's safe-area insets, whether the game is held (the page hidden, or
// the phone turned sideways), and vibration. Only the browser build has
// these; app::Platform and app::GetTime work there as on the desktop, with
// GetTime standing still while the game is held.
#include <glm/glm.hpp>

namespace app::web {

// CSS env(safe-area-inset-*) in framebuffer pixels: left, top, right, bottom.
glm::vec4 GetSafeAreaInsets();

// Whether the page shows its "turn your phone upright" message, as its script decides.
bool IsPageTurned();
// Held: the page is in a background tab, the phone's screen is off, or the phone is turned sideways.
bool IsPagePaused();

// A pulse of the phone's vibration, where the browser has navigator.vibrate (Android); nothing elsewhere.
void Vibrate(int milliseconds);

}  // namespace app::web
