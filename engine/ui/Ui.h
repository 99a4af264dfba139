#pragma once
// The screen overlay: canvases of rectangle nodes with images, text, buttons
// and canvas groups, pointer events, and the screen with its safe area.
// Headers: Canvas, RectTransform, Image, Text, Button, CanvasGroup,
// EventSystem, PointerHandlers, Screen, Overlay (drawing), FontCache.
// Not a world-space UI, a layout-group system or a text editor.
#include <string>

namespace engine {

class ContentRegistry;
class World;

// Canvas, RectTransform, Image, Text, Button and CanvasGroup with their fields.
void RegisterUiContent(ContentRegistry& registry);

// Attaches a Screen (unless there is one), an EventSystem and an Overlay to the world.
void InstallUi(World& world, int screenWidth, int screenHeight);

}  // namespace engine
