#pragma once
// The scene's one player and the streams that outlive it.
#include "game/actors/mate/IMateTrigger.h"
#include "game/actors/player/CreatePlayerInfo.h"
#include "game/actors/player/PassPanelInfo.h"
#include "game/actors/player/PlayerMoveInfo.h"

#include "engine/content/Template.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"

namespace poseway {

class PlayerFacade;

// Owns the one player of the scene and relays its moves, mate contacts, walls
// passed and root node through streams that outlive each single player.
class PlayerPool : public engine::Component {
public:
    std::shared_ptr<const engine::Template> playerPrefab;

    engine::rx::Observable<PlayerMoveInfo> OnPlayerMove() const { return _playerMove.AsObservable(); }
    const engine::rx::ReadOnlyReactiveProperty<engine::Ref<engine::Node>>& PlayerTransform() const {
        return _playerTransform;
    }
    engine::rx::Observable<IMateTrigger*> OnMateTrigger() const { return _mateTrigger.AsObservable(); }
    engine::rx::Observable<PassPanelInfo> OnPassPanel() const { return _passPanel.AsObservable(); }

    void CreatePlayer(const CreatePlayerInfo& info);
    void ClearPlayer();
    PlayerFacade* GetPlayer() const { return _playerInstance.Get(); }

private:
    engine::rx::Subject<PlayerMoveInfo> _playerMove;
    engine::rx::Subject<IMateTrigger*> _mateTrigger;
    engine::rx::Subject<PassPanelInfo> _passPanel;
    engine::rx::ReactiveProperty<engine::Ref<engine::Node>> _playerTransform;
    engine::Ref<PlayerFacade> _playerInstance;
};

}  // namespace poseway
