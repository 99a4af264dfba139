/*
 * Bundles the drag stream, the two end-of-run callbacks, the start node and the course's lateral
 * measures, which PlayerFacade::Initialize reads to set up a player. The contents are set by the
 * constructor and read through const accessors.
 */
#pragma once
// Everything a new player is created from.
#include "game/actors/player/PlayerEndInfos.h"
#include "game/inputpanels/ScreenDragInfo.h"
#include "game/levels/LevelHorizontalInfo.h"

#include "engine/rx/Observable.h"
#include "engine/scene/Node.h"

#include <functional>

namespace poseway {

class CreatePlayerInfo {
public:
    // The stream and callbacks are taken by value and moved in, so temporaries cost no copy.
    // Members are initialised in their declaration order, which this list follows.
    CreatePlayerInfo(engine::Ref<engine::Node> playerStartTransform, LevelHorizontalInfo levelHorizontal,
                     std::function<void(const FailTriggerPlayerInfo&)> fail,
                     std::function<void(const ReachFinishInfo&)> finish,
                     engine::rx::Observable<ScreenDragInfo> inputDirectorOnDragScreen)
        : _inputDirectorOnDragScreen(std::move(inputDirectorOnDragScreen)),
          _finish(std::move(finish)),
          _fail(std::move(fail)),
          _playerStartTransform(playerStartTransform),
          _levelHorizontal(levelHorizontal) {}

    const engine::rx::Observable<ScreenDragInfo>& InputDirectorOnDragScreen() const {
        return _inputDirectorOnDragScreen;
    }
    const std::function<void(const ReachFinishInfo&)>& Finish() const { return _finish; }
    const std::function<void(const FailTriggerPlayerInfo&)>& Fail() const { return _fail; }
    // Can be null, in which case PlayerFacade::Initialize leaves the player where it was
    // instantiated.
    engine::Node* PlayerStartTransform() const { return _playerStartTransform.Get(); }
    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }
    int ModelIndex() const { return _modelIndex; }

private:
    engine::rx::Observable<ScreenDragInfo> _inputDirectorOnDragScreen;
    std::function<void(const ReachFinishInfo&)> _finish;
    std::function<void(const FailTriggerPlayerInfo&)> _fail;
    engine::Ref<engine::Node> _playerStartTransform;
    LevelHorizontalInfo _levelHorizontal;
    // No constructor argument sets this, so index 0, the first entry of the selector's models, is
    // asked for.
    int _modelIndex = 0;
};

}  // namespace poseway
