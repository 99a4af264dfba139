#pragma once
// The player's place after one frame's step, published every frame.
#include <glm/glm.hpp>

namespace poseway {

class PlayerMoveInfo {
public:
    PlayerMoveInfo() = default;
    PlayerMoveInfo(float horizontalRatio, const glm::vec3& position)
        : _playerPosition(position), _horizontalRatio(horizontalRatio) {}

    const glm::vec3& PlayerPosition() const { return _playerPosition; }
    float HorizontalRatio() const { return _horizontalRatio; }

private:
    glm::vec3 _playerPosition{0};
    float _horizontalRatio = 0;
};

}  // namespace poseway
