#pragma once
// Relays each level's mate markers to the mate view.
#include "game/actors/IActorService.h"

#include "engine/di/Container.h"
#include "engine/rx/Subscription.h"

namespace poseway {

class MateView;

// Hands each level's mate markers to the mate view.
class MatePresenter final : public engine::di::IStartable {
public:
    MatePresenter(MateView& mateView, IActorService& actorService) : _mateView(mateView), _actorService(actorService) {}
    void Start() override;

private:
    MateView& _mateView;
    IActorService& _actorService;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
