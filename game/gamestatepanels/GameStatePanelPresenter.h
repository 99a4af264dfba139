#pragma once
// Keeps exactly the panel of the current cycle on screen, writes the level
// title into the ready and result panels, words the finish and result panels
// for the way the run ended, and turns the next and retry buttons into calls
// on the cycle director.
#include "game/directors/IGameStateDirector.h"
#include "game/gamestatepanels/FailPanel.h"
#include "game/gamestatepanels/FinishPanel.h"
#include "game/gamestatepanels/ReadyPanel.h"
#include "game/gamestatepanels/ResultPanel.h"
#include "game/gamestatepanels/RunPanel.h"
#include "game/levels/ILevelService.h"

#include "engine/di/Container.h"
#include "engine/rx/Subscription.h"

#include <string>

namespace poseway {

class GameStatePanelPresenter final : public engine::di::IStartable {
public:
    GameStatePanelPresenter(IGameStateDirector& gameStateDirector, ILevelService& levelService, ReadyPanel& readyPanel,
                            RunPanel& runPanel, FinishPanel& finishPanel, ResultPanel& resultPanel,
                            FailPanel& failPanel)
        : _gameStateDirector(gameStateDirector),
          _levelService(levelService),
          _readyPanel(readyPanel),
          _runPanel(runPanel),
          _finishPanel(finishPanel),
          _resultPanel(resultPanel),
          _failPanel(failPanel) {}

    void Start() override;

private:
    void SetCycle(CycleMessageType type);
    void SetTitle(const LevelCreatedInfo& info);
    void SetOutcome(const FinishMessage& finish);

    IGameStateDirector& _gameStateDirector;
    ILevelService& _levelService;
    ReadyPanel& _readyPanel;
    RunPanel& _runPanel;
    FinishPanel& _finishPanel;
    ResultPanel& _resultPanel;
    FailPanel& _failPanel;
    std::string _title;
    // Live as long as the scene.
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
