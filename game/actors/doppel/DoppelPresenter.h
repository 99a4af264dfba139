#pragma once
// Relays the crowd's notices to the follower pool.
#include "game/actors/IActorService.h"

#include "engine/di/Container.h"
#include "engine/rx/Subscription.h"

namespace poseway {

class DoppelPool;

// Hands the actor service's clear, level and fail notices to the follower pool.
class DoppelPresenter final : public engine::di::IStartable {
public:
    DoppelPresenter(IActorService& actorService, DoppelPool& doppelPool)
        : _doppelPool(doppelPool), _actorService(actorService) {}
    void Start() override;

private:
    DoppelPool& _doppelPool;
    IActorService& _actorService;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
