/*
 * Start connects the actor service's two streams to the view, so a notice published before Start
 * does not pass through these handlers.
 */
#include "game/actors/shadow/ShadowPresenter.h"

#include "game/actors/shadow/ShadowView.h"

namespace poseway {

void ShadowPresenter::Start() {
    _actorService.ClearShadow()
        .Subscribe([this](const engine::rx::Unit&) { _shadowView.ClearShadow(); })
        .AddTo(_subscriptions);
    _actorService.InitializeShadow()
        .Subscribe([this](const InitializeShadowInfo& info) { _shadowView.LevelCreatedInitialize(info); })
        .AddTo(_subscriptions);
}

}  // namespace poseway
