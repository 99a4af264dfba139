#pragma once
// What a pointer event tells its handler: the pointer, its screen position
// (pixels, origin bottom-left, y up), where it was pressed, and what the
// overlay has under it now and had under it at the press.
#include "engine/core/Handle.h"
#include "engine/ui/Graphic.h"

#include <glm/glm.hpp>

namespace engine {

// The topmost raycast target under a screen point, or none.
class RaycastResult {
public:
    RaycastResult() = default;
    RaycastResult(Graphic* graphic, const glm::vec2& screenPosition)
        : _graphic(graphic), _screenPosition(screenPosition) {}

    // False when the point is over no raycast target (or the target is gone).
    bool IsValid() const { return static_cast<bool>(_graphic); }
    Graphic* GetGraphic() const { return _graphic.Get(); }
    Node* GetNode() const { return IsValid() ? &_graphic->GetNode() : nullptr; }
    // The screen point that was cast, also when nothing was hit.
    const glm::vec2& GetScreenPosition() const { return _screenPosition; }

private:
    Ref<Graphic> _graphic;
    glm::vec2 _screenPosition{0};
};

class PointerEventData {
public:
    int GetPointerId() const { return _pointerId; }
    const glm::vec2& GetPosition() const { return _position; }
    // Movement since this pointer's previous event.
    const glm::vec2& GetDelta() const { return _delta; }
    const glm::vec2& GetPressPosition() const { return _pressPosition; }
    const RaycastResult& GetCurrentRaycast() const { return _currentRaycast; }
    const RaycastResult& GetPressRaycast() const { return _pressRaycast; }
    bool IsDragging() const { return _dragging; }

private:
    friend class EventSystem;
    int _pointerId = 0;
    glm::vec2 _position{0}, _delta{0}, _pressPosition{0};
    RaycastResult _currentRaycast, _pressRaycast;
    bool _dragging = false;
};

}  // namespace engine
