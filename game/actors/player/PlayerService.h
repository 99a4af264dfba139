#pragma once
// The player's link to the game flow, and the presenter that creates and clears players.
#include "game/actors/player/CreatePlayerInfo.h"
#include "game/directors/IGameStateDirector.h"
#include "game/directors/InputDirector.h"
#include "game/levels/ILevelService.h"

#include "engine/di/Container.h"
#include "engine/rx/CallbackList.h"
#include "engine/rx/Subject.h"

namespace poseway {

class IPlayerService {
public:
    virtual ~IPlayerService() = default;
    virtual engine::rx::Observable<CreatePlayerInfo> PlayerCreate() const = 0;
    virtual engine::rx::Observable<engine::rx::Unit> PlayerClear() const = 0;
};

// The one link between the game flow and the player: create at each level, clear at each Ready,
// and the road by which the player's finish and failure reach the cycle director.
class PlayerService final : public IPlayerService, public engine::di::IDisposable {
public:
    PlayerService(IGameStateDirector& gameStateDirector, ILevelService& levelService, IInputDirector& inputDirector);

    engine::rx::Observable<CreatePlayerInfo> PlayerCreate() const override { return _playerCreate.AsObservable(); }
    engine::rx::Observable<engine::rx::Unit> PlayerClear() const override { return _playerClear.AsObservable(); }
    void Dispose() override { _disposable.Dispose(); }

private:
    engine::rx::SubscriptionBag _disposable;
    engine::rx::Subject<CreatePlayerInfo> _playerCreate;
    engine::rx::Subject<engine::rx::Unit> _playerClear;
    engine::rx::CallbackList<const FailTriggerPlayerInfo&> _fail;
    engine::rx::CallbackList<const ReachFinishInfo&> _finish;
    engine::rx::Subscription _failed, _finished;
};

class PlayerPool;

class PlayerPresenter final : public engine::di::IStartable {
public:
    PlayerPresenter(IPlayerService& playerService, PlayerPool& playerPool)
        : _playerService(playerService), _playerPool(playerPool) {}
    void Start() override;

private:
    IPlayerService& _playerService;
    PlayerPool& _playerPool;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
