#pragma once
// The one handle on a player: its parts, streams and lifetime.
#include "game/actors/ActorType.h"
#include "game/actors/mate/IMateTrigger.h"
#include "game/actors/player/CreatePlayerInfo.h"
#include "game/actors/player/PlayerMoveInfo.h"

#include "engine/rx/Observable.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace poseway {

class PlayerPrefab;
class PlayerAnimation;
class PlayerCollision;
class PlayerModelSelector;
class PlayerMove;
class PlayerModel;

// The player's hub: the pool initialises a player through it, and the
// player's parts reach one another through its references.
class PlayerFacade : public engine::Component {
public:
    engine::Ref<PlayerPrefab> playerPrefab;
    engine::Ref<PlayerAnimation> playerAnimation;
    engine::Ref<PlayerCollision> playerCollision;
    engine::Ref<PlayerModelSelector> playerModelSelector;
    engine::Ref<PlayerMove> playerMove;

    ActorType SelfActorType() const { return ActorType::Player; }
    const LevelHorizontalInfo& LevelHorizontal() const;
    engine::Node& ActorTransform() const;
    engine::rx::Observable<PlayerMoveInfo> OnMove() const;
    engine::rx::Observable<FailTriggerPlayerInfo> OnFailTrigger() const;
    engine::Task<PlayerModel*> GetModel(engine::CancellationToken token);
    void ToRagdoll();

    void Initialize(const CreatePlayerInfo& info, engine::rx::IObserver<PlayerMoveInfo>& moveRelay,
                    engine::rx::IObserver<IMateTrigger*>& mateRelay);

    PlayerPrefab& Prefab() const { return *playerPrefab; }
    PlayerMove& Move() const { return *playerMove; }
    PlayerCollision& Collision() const { return *playerCollision; }
};

}  // namespace poseway
