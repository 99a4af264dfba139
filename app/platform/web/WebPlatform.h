#pragma once
// What the browser backend of the platform seam tells beyond Platform.h: the
// page's safe-area insets, whether the game is held (the page hidden, the
// phone turned sideways or the GL context lost), and vibration. Only the browser build has
// these; app::Platform and app::GetTime work there as on the desktop, with
// GetTime standing still while the game is held.
#include <glm/glm.hpp>

namespace app::web {

// CSS env(safe-area-inset-*) in framebuffer pixels: left, top, right, bottom.
glm::vec4 GetSafeAreaInsets();

// Whether the page shows its "turn your phone upright" message, as its script decides.
bool IsPageTurned();
// Held: the page is in a background tab, the phone's screen is off, the phone is turned sideways, or the
// GL context is lost.
bool IsPagePaused();

// The browser took the GL context away (a phone short of memory, or backgrounded): nothing draws until it is back.
bool IsContextLost();
// Whether the context came back since last asked: every GL object made before is gone.
bool TakeContextRestored();

// A pulse of the phone's vibration, where the browser has navigator.vibrate (Android); nothing elsewhere.
void Vibrate(int milliseconds);

}  // namespace app::web
