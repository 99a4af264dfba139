/*
 * Two flows cross here, both wired when the service is constructed. Level creation and the Ready
 * message become create and clear notices, which the presenter forwards to the player pool once it
 * has started. In the other direction each create notice carries two callbacks that feed the fail
 * and finish lists, whose listeners pass the event on to the director.
 */
#include "game/actors/player/PlayerService.h"

#include "game/actors/player/PlayerPool.h"

namespace poseway {

PlayerService::PlayerService(IGameStateDirector& gameStateDirector, ILevelService& levelService,
                             IInputDirector& inputDirector) {
    auto drags = inputDirector.OnDragScreen();
    levelService.OnLevelCreated()
        .Subscribe([this, drags](const LevelCreatedInfo& level) {
            // The callbacks capture this service, so it must outlive any player that can still
            // call them.
            _playerCreate.OnNext(CreatePlayerInfo(
                engine::Ref<engine::Node>(level.PlayerStartTransform()), level.LevelHorizontal(),
                [this](const FailTriggerPlayerInfo& f) { _fail.Invoke(f); },
                [this](const ReachFinishInfo& r) { _finish.Invoke(r); }, drags));
        })
        .AddTo(_disposable);
    gameStateDirector.OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& m) {
            if (m->Type() == CycleMessageType::Ready) _playerClear.OnNext({});
        })
        .AddTo(_disposable);
    // Captured as a plain pointer by both listeners, so the director must outlive them.
    auto* director = &gameStateDirector;
    _failed = _fail.AddListener(
        [director](const FailTriggerPlayerInfo&) { director->FailStage(std::make_shared<FailMessage>()); });
    _finished = _finish.AddListener([director](const ReachFinishInfo& r) {
        director->FinishStage(std::make_shared<FinishMessage>(r.BodyPanelIndex()));
    });
}

void PlayerPresenter::Start() {
    auto* pool = &_playerPool;
    _playerService.PlayerCreate()
        .Subscribe([pool](const CreatePlayerInfo& info) { pool->CreatePlayer(info); })
        .AddTo(_subscriptions);
    _playerService.PlayerClear()
        .Subscribe([pool](const engine::rx::Unit&) { pool->ClearPlayer(); })
        .AddTo(_subscriptions);
}

}  // namespace poseway
