#pragma once
// The screen overlay: canvases of rectangle nodes with images, text, buttons
// and canvas groups, pointer events, and the screen with its safe area.
// Headers: Canvas, RectTransform, Image, Text, Button, CanvasGroup,
// EventSystem, PointerHandlers, Screen, Overlay (drawing), FontCache. A world
// has a UI once Screen, EventSystem and Overlay are attached, in that order.
// Not a world-space UI, a layout-group system or a text editor.
#include <string>

namespace engine {

class ContentRegistry;

// Canvas, RectTransform, Image, Text, Button and CanvasGroup with their fields.
void RegisterUiContent(ContentRegistry& registry);

}  // namespace engine
