/*
 * Turns the player's streams into calls on the crowd and the camera targets, through three
 * subscriptions held in one bag.
 */
#include "game/actors/ActorPresenter.h"

#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/mate/MateView.h"
#include "game/actors/player/PlayerPool.h"
#include "game/actors/shadow/ShadowView.h"
#include "game/cameras/VirtualCameraTargets.h"

namespace poseway {

void ActorPresenter::Start() {
    // Comes before the subscriptions, so the shadow knows the mates by the time a player node
    // reaches it.
    _shadowView.SetMateView(_mateView);
    engine::rx::Merge(_playerPool.OnMateTrigger(), _doppelPool.OnMateSuccess())
        .Subscribe([this](IMateTrigger* const&) { _doppelPool.AddDoppel(); })
        .AddTo(_subscriptions);
    // The node held at the moment of subscribing is skipped; only later ones are passed on.
    _playerPool.PlayerTransform()
        .SkipLatestValueOnSubscribe()
        .Subscribe([this](const engine::Ref<engine::Node>& node) {
            _shadowView.SetPlayerTransform(node);
            _virtualCameraTargets.SetPlayerTransform(node);
        })
        .AddTo(_subscriptions);
    _playerPool.OnPlayerMove()
        .Subscribe([this](const PlayerMoveInfo& info) {
            _mateView.UpdateMove(info.HorizontalRatio());
            _doppelPool.UpdateMove(info.HorizontalRatio());
            _virtualCameraTargets.UpdatePosition();
        })
        .AddTo(_subscriptions);
}

}  // namespace poseway
