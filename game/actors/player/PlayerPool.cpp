/*
 * Creates the player and connects it to subjects owned by the pool, so outside subscribers stay
 * connected from one player to the next. Call ClearPlayer before creating another, since
 * CreatePlayer only replaces the reference.
 */
#include "game/actors/player/PlayerPool.h"

#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"

#include "engine/scene/World.h"

namespace poseway {

void PlayerPool::CreatePlayer(const CreatePlayerInfo& info) {
    if (!playerPrefab) return;
    auto& root = engine::Instantiate(GetWorld(), *playerPrefab, &GetNode());
    auto* facade = root.GetComponent<PlayerFacade>();
    if (!facade) return;
    facade->Initialize(info, _playerMove, _mateTrigger);
    facade->Collision()
        .OnPassPanel()
        .Subscribe([this](const PassPanelInfo& pass) { _passPanel.OnNext(pass); })
        .AddTo(root.GetBag());
    // Published after Initialize, so subscribers find the player already at its start.
    _playerTransform.SetValue(engine::Ref<engine::Node>(facade->Move().Transform()));
    _playerInstance = facade;
}

void PlayerPool::ClearPlayer() {
    if (auto* p = _playerInstance.Get()) GetWorld().Destroy(p->GetNode());
    _playerInstance = nullptr;
}

}  // namespace poseway
