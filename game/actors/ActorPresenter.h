#pragma once
// The wiring of the player's moves and mate wins to the crowd and the camera targets.
#include "engine/di/Container.h"
#include "engine/rx/Subscription.h"

namespace poseway {

class PlayerPool;
class DoppelPool;
class MateView;
class ShadowView;
class VirtualCameraTargets;

// Wires the player to the crowd and the cameras: every mate won, by the
// player or a follower, adds a follower; each new player node goes to the
// shadow and the camera targets; every move to the mates, the followers and
// the camera targets, in that order. The shadow keeps clear of the mates.
class ActorPresenter final : public engine::di::IStartable {
public:
    ActorPresenter(PlayerPool& playerPool, DoppelPool& doppelPool, MateView& mateView, ShadowView& shadowView,
                   VirtualCameraTargets& virtualCameraTargets)
        : _doppelPool(doppelPool),
          _playerPool(playerPool),
          _mateView(mateView),
          _shadowView(shadowView),
          _virtualCameraTargets(virtualCameraTargets) {}
    void Start() override;

private:
    DoppelPool& _doppelPool;
    PlayerPool& _playerPool;
    MateView& _mateView;
    ShadowView& _shadowView;
    VirtualCameraTargets& _virtualCameraTargets;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
