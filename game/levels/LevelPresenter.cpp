/*
 * Passes events between the level service and the level pool: a new index starts a build, whose
 * result goes back to the service, while player moves and the scroll flag go to the pool.
 * Initialize supplies the panel pool.
 */
#include "game/levels/LevelPresenter.h"

#include "game/actors/player/PlayerPool.h"
#include "game/levels/LevelPool.h"
#include "game/levels/bodypanels/BodyPanels.h"

namespace poseway {

void LevelPresenter::Initialize() { _levelPool.SetBodyPanelPool(_bodyPanelPool); }

void LevelPresenter::Start() {
    // The index held at subscription is skipped, so a build waits for the next announcement.
    _levelService.LevelIndex()
        .SkipLatestValueOnSubscribe()
        .Subscribe([this](const int& index) { Build(index).Forget(); })
        .AddTo(_subscriptions);
    _playerPool.OnPlayerMove()
        .Subscribe([this](const PlayerMoveInfo& m) { _levelPool.UpdatePlayerMove(m); })
        .AddTo(_subscriptions);
    _levelService.IsScroll()
        .Subscribe([this](const bool& v) { _levelPool.ScrollEnabled().OnNext(v); })
        .AddTo(_subscriptions);
}

// A cancelled or failed build announces nothing.
engine::Task<> LevelPresenter::Build(int index) {
    auto info = co_await _levelPool.GenerateLevel(index, _levelService.CancellationToken());
    _levelService.CompleteCreateLevel(info);
}

}  // namespace poseway
