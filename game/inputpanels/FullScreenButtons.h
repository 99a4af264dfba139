#pragma once
// The full-screen run-start button: shown when a freshly built level is
// announced, hidden by every cycle message, and a tap on it starts the run.
#include "game/directors/IGameStateDirector.h"
#include "game/levels/ILevelService.h"

#include "engine/scene/Component.h"
#include "engine/ui/Button.h"

namespace poseway {

class FullScreenButtons : public engine::Component {
public:
    engine::Ref<engine::Button> runStartButton;

    void Construct(IGameStateDirector& gameStateDirector, ILevelService& levelService) {
        _gameStateDirector = &gameStateDirector;
        _levelService = &levelService;
    }

protected:
    void Start() override;

private:
    IGameStateDirector* _gameStateDirector = nullptr;
    ILevelService* _levelService = nullptr;
};

}  // namespace poseway
