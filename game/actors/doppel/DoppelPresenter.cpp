/*
 * Turns four actor-service notices into one call each on the follower pool. Nothing is relayed
 * until Start has run.
 */
#include "game/actors/doppel/DoppelPresenter.h"

#include "game/actors/doppel/DoppelPool.h"

namespace poseway {

void DoppelPresenter::Start() {
    _actorService.ClearDoppel()
        .Subscribe([this](const engine::rx::Unit&) { _doppelPool.ClearDoppel(); })
        .AddTo(_subscriptions);
    // The pool builds its formation on this notice; a fan-out that comes before the first one does
    // nothing.
    _actorService.InitializeDoppel()
        .Subscribe([this](const InitializeDoppelInfo& info) { _doppelPool.LevelCreatedInitialize(info); })
        .AddTo(_subscriptions);
    _actorService.ToRagdollAllDoppel()
        .Subscribe([this](const engine::rx::Unit&) { _doppelPool.ToRagdollAll(); })
        .AddTo(_subscriptions);
    _actorService.FanOutDoppel()
        .Subscribe([this](const engine::rx::Unit&) { _doppelPool.FanOut(); })
        .AddTo(_subscriptions);
}

}  // namespace poseway
