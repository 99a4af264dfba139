#pragma once
// One drag sample, normalised to the touch area: (0, 0) bottom-left, (1, 1) top-right.
#include <glm/glm.hpp>

namespace poseway {

class ScreenDragInfo {
public:
    ScreenDragInfo() = default;
    ScreenDragInfo(const glm::vec2& normalizedPosition, bool isBeginDrag)
        : IsBeginDrag(isBeginDrag), _positionNormalized(normalizedPosition) {}

    bool IsBeginDrag = false;
    const glm::vec2& PositionNormalized() const { return _positionNormalized; }

private:
    glm::vec2 _positionNormalized{0};
};

}  // namespace poseway
