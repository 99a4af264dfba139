#pragma once
// The node that the virtual cameras follow and look at.
#include "game/directors/IGameStateDirector.h"

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace poseway {

class IPlayerService;

// Moves the one node the virtual cameras follow and look at: the player's
// height and depth on the course's centre line, following only during the run,
// so that the cameras never pan sideways with the player. At a Finish or a Fail
// it moves once onto the player itself, across the course too, and after a Fail
// it follows the falling body along the ground.
class VirtualCameraTargets : public engine::Component {
public:
    engine::Ref<engine::Node> common;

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

    IGameStateDirector* _gameStateDirector = nullptr;
    engine::Ref<engine::Node> _player;
    bool _isRun = false;
    bool _isFail = false;
};

}  // namespace poseway
