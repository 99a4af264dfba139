#pragma once
// Relays the crowd's notices to the shadow view.
#include "game/actors/IActorService.h"

#include "engine/di/Container.h"
#include "engine/rx/Subscription.h"

namespace poseway {

class ShadowView;

// Hands the actor service's clear and level notices to the shadow view.
class ShadowPresenter final : public engine::di::IStartable {
public:
    ShadowPresenter(IActorService& actorService, ShadowView& shadowView)
        : _shadowView(shadowView), _actorService(actorService) {}
    void Start() override;

private:
    ShadowView& _shadowView;
    IActorService& _actorService;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
