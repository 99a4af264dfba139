/*
 * Moves a row of slots a little each frame towards targets worked out from the player's ratio. A
 * change of ratio only updates the estimated player position; the per-frame Step turns that into
 * targets and eases each slot towards its own. Both subscriptions sit in one bag, so disposing it
 * freezes the slots where they are.
 */
#include "game/actors/doppel/DoppelTransformStrategy.h"

#include "engine/scene/SceneStreams.h"
#include "engine/scene/World.h"

namespace poseway {

DoppelTransformStrategy::DoppelTransformStrategy(
    engine::World& world, engine::Ref<engine::Node> playerStartTransform, const LevelHorizontalInfo& levelHorizontal,
    int maxDoppelCount, const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio)
    : _playerStartTransform(playerStartTransform), _levelHorizontal(levelHorizontal) {
    // Zero or a negative maximum gives no slots, and Step then has nothing to move.
    size_t count = maxDoppelCount > 0 ? static_cast<size_t>(maxDoppelCount) : 0;
    _positions.resize(count);
    _velocities.assign(count, glm::vec3(0));
    _targets.resize(count);
    // Every slot starts on x = 0, whatever the course's lateral extent; the column trails the runner.
    for (size_t j = 0; j < count; ++j) _positions[j] = {0, 0, SlotZ(static_cast<int>(j))};

    playerHorizontalRatio
        .Subscribe([this](const float& r) {
            // The start node is read afresh at each change of ratio; once it is gone, the origin
            // stands in.
            glm::vec3 start = _playerStartTransform ? _playerStartTransform->GetPosition() : glm::vec3(0);
            _playerEstimatedPosition = start + glm::vec3(1, 0, 0) * _levelHorizontal.LerpX(r);
        })
        .AddTo(_disposable);
    engine::World* w = &world;
    engine::EveryUpdate(world)
        .Subscribe([this, w](const engine::rx::Unit&) { Step(w->GetTime().GetDeltaTime()); })
        .AddTo(_disposable);
}

glm::quat DoppelTransformStrategy::GetRotation() const {
    return _playerStartTransform ? _playerStartTransform->GetRotation() : glm::quat(1, 0, 0, 0);
}

// Slots pair up, two to a row: slots 0 and 1 stand at x -1.7 and 1.7, z -0.7; slots 2 and 3 at x
// -3.4 and 3.4, z -1.1.
glm::vec3 DoppelTransformStrategy::FanOffset(int j) {
    int pair = j / 2;
    float side = j % 2 == 0 ? -1.0f : 1.0f;
    return {side * kFanSpacing * static_cast<float>(pair + 1), 0, kFanDepth + kFanStep * static_cast<float>(pair)};
}

void DoppelTransformStrategy::Step(float deltaTime) {
    // All targets first, so that slot j chases where slot j - 1 stood at the end of the last frame.
    for (size_t j = 0; j < _positions.size(); ++j) {
        float x = j == 0 ? _playerEstimatedPosition.x : _positions[j - 1].x;
        _targets[j] = {x, 0, _positions[j].z};
    }
    // Replaces the column's targets: each slot now chases the runner directly, so sideways moves
    // no longer ripple from slot to slot.
    if (_fannedOut) {
        glm::vec3 feet{_playerEstimatedPosition.x, 0,
                       _playerStartTransform ? _playerStartTransform->GetPosition().z : 0};
        for (size_t j = 0; j < _positions.size(); ++j) _targets[j] = feet + FanOffset(static_cast<int>(j));
    }
    for (size_t j = 0; j < _positions.size(); ++j)
        _positions[j] = SmoothDamp(_positions[j], _targets[j], _velocities[j], kSmoothTime, deltaTime);
}

glm::vec3 DoppelTransformStrategy::SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                              float smoothTime, float deltaTime) {
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x) and needs smoothTime above zero. With 0.1 s and a 0.02 s frame, omega
    // is 20, x is 0.4 and d about 0.67; from rest, a gap of 1 shrinks to about 0.94.
    const float d = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const glm::vec3 change = current - target;
    const glm::vec3 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * d;
    glm::vec3 result = target + (change + temp) * d;
    // A positive product means the step went beyond the target; clearing the velocity too keeps
    // the next step from carrying on past it.
    if (glm::dot(target - current, result - target) > 0) {
        result = target;
        velocity = glm::vec3(0);
    }
    return result;
}

}  // namespace poseway
