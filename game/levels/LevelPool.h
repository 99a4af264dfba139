#pragma once
// The level on screen and the level templates it comes from.
#include "game/actors/player/PlayerMoveInfo.h"
#include "game/levels/LevelCreatedInfo.h"

#include "engine/content/Template.h"
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace poseway {

class Backdrop;
class LevelPrefab;
class BodyPanelPool;

// Turns a level index into a level on screen, and passes the scroll flag and
// the player's moves on to whichever level instance is current.
class LevelPool : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Template>> levelPrefabs;
    std::shared_ptr<const engine::Template> invisiblePrefab;
    // Told when a course is laid and when it is taken away.
    engine::Ref<Backdrop> backdrop;

    // Others may push into it and subscribe to it.
    engine::rx::Subject<bool>& ScrollEnabled() { return _scrollEnabled; }
    void SetBodyPanelPool(BodyPanelPool& bodyPanelPool);
    engine::Task<LevelCreatedInfo> GenerateLevel(int levelIndex, engine::CancellationToken token);
    void UpdatePlayerMove(const PlayerMoveInfo& playerMoveInfo) { _playerMoveRelay.OnNext(playerMoveInfo); }

    LevelPrefab* GetCurrentLevel() const { return _currentLevelInstance.Get(); }
    // The template index a level index is built from.
    int TemplateIndexOf(int levelIndex) const;

protected:
    void Start() override;

private:
    engine::Ref<LevelPrefab> _currentLevelInstance;
    engine::rx::Subject<bool> _scrollEnabled;
    engine::rx::Subject<PlayerMoveInfo> _playerMoveRelay;
    engine::Ref<BodyPanelPool> _bodyPanelPool;
};

}  // namespace poseway
