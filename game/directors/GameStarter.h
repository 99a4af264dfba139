#pragma once
// Starts the first cycle.
#include "game/directors/IGameStateDirector.h"

#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace poseway {

// Starts the very first cycle one frame after the scene starts, so that every
// receiver has subscribed before the first Ready goes out.
class GameStarter : public engine::Component {
public:
    void Construct(IGameStateDirector& gameStateDirector) { _gameStateDirector = &gameStateDirector; }

protected:
    void Start() override;

private:
    engine::Task<> ReadyNextFrame(engine::CancellationToken token);
    IGameStateDirector* _gameStateDirector = nullptr;
};

}  // namespace poseway
