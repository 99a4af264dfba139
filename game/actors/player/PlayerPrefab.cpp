#include "game/actors/player/PlayerPrefab.h"

#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerFacade.h"

namespace poseway {

void PlayerPrefab::Start() {
    // Subscribed after the facade's fail callback, so the game flow hears of a failure before the fall.
    if (!playerFacade || !playerFacade->playerCollision) return;
    playerFacade->Collision()
        .OnFailTrigger()
        .Subscribe([this](const FailTriggerPlayerInfo&) { playerFacade->ToRagdoll(); })
        .AddTo(_disposable);
}

}  // namespace poseway
