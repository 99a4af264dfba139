#pragma once
// The node that the virtual cameras follow and look at.
#include "game/directors/IGameStateDirector.h"

#include "engine/camera_rig/VirtualCamera.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace poseway {

class IPlayerService;

// Moves the one node the virtual cameras follow and look at: the player's
// height and depth on the course's centre line, following only during the run,
// so that the cameras never pan sideways with the player. At a Finish or a Fail
// it moves once onto the player itself, across the course too, and after a Fail
// it follows the falling body along the ground. At a wall stop it stands
// between the runner and the hole it missed instead, and the wall-stop camera
// draws back until both fit the screen with a margin, aimed so that they stand
// above the result panel.
class VirtualCameraTargets : public engine::Component {
public:
    engine::Ref<engine::Node> common;
    // The camera that films a wall stop; optional.
    engine::Ref<engine::VirtualCamera> wallStopCamera;
    // World units kept clear beside the runner and the hole at a wall stop: the hole's half width and some.
    static constexpr float kWallStopMargin = 1.4f;
    // The share of the screen's height, from the bottom, where their middle stands: in the room above the result.
    static constexpr float kWallStopHeight = 0.74f;

    // The player service is part of the injection but not needed here.
    void Construct(IGameStateDirector& gameStateDirector, IPlayerService& playerService) {
        _gameStateDirector = &gameStateDirector;
    }

    // A new player node: the target moves onto it at once, whatever the cycle.
    void SetPlayerTransform(engine::Ref<engine::Node> value);
    // One player move sample: the target follows the player during the run, its fall after a Fail.
    void UpdatePosition();

protected:
    void Start() override;

private:
    void PlaceOn(const engine::Node& player, bool lateral = false);
    void FollowFall(const engine::Node& player);
    void FrameWallStop(const engine::Node& player, int panelIndex);

    IGameStateDirector* _gameStateDirector = nullptr;
    engine::Ref<engine::Node> _player;
    bool _isRun = false;
    bool _isFail = false;
    glm::vec3 _wallStopOffset{0};
};

}  // namespace poseway
