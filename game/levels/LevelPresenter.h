#pragma once
// Builds announced levels and wires the player to them.
#include "game/levels/ILevelService.h"

#include "engine/di/Container.h"
#include "engine/tasks/Task.h"

namespace poseway {

class LevelPool;
class BodyPanelPool;
class PlayerPool;

// Builds a level whenever an index is announced and connects the player's
// moves and the scroll flag to the level pool.
class LevelPresenter final : public engine::di::IInitializable, public engine::di::IStartable {
public:
    LevelPresenter(ILevelService& levelService, LevelPool& levelPool, BodyPanelPool& bodyPanelPool,
                   PlayerPool& playerPool)
        : _levelService(levelService), _levelPool(levelPool), _playerPool(playerPool), _bodyPanelPool(bodyPanelPool) {}

    void Initialize() override;
    void Start() override;

private:
    engine::Task<> Build(int index);

    ILevelService& _levelService;
    LevelPool& _levelPool;
    PlayerPool& _playerPool;
    BodyPanelPool& _bodyPanelPool;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
