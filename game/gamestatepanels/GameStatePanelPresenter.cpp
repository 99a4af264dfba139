#include "game/gamestatepanels/GameStatePanelPresenter.h"

#include <fmt/format.h>

namespace poseway {

void GameStatePanelPresenter::Start() {
    _gameStateDirector.OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) { SetCycle(message->Type()); })
        .AddTo(_subscriptions);
    _levelService.OnLevelCreated().Subscribe([this](const LevelCreatedInfo& info) { SetTitle(info); }).AddTo(_subscriptions);
    _resultPanel.OnClickNextButton()
        .Subscribe([this](const engine::rx::Unit&) { _gameStateDirector.NextStage(); })
        .AddTo(_subscriptions);
    _failPanel.OnClickRetryButton()
        .Subscribe([this](const engine::rx::Unit&) { _gameStateDirector.RetryStage(); })
        .AddTo(_subscriptions);
}

// Every message sets all five panels, whether their state changes or not.
void GameStatePanelPresenter::SetCycle(CycleMessageType type) {
    _readyPanel.GetNode().SetActive(type == CycleMessageType::Ready);
    _runPanel.GetNode().SetActive(type == CycleMessageType::Run);
    _finishPanel.GetNode().SetActive(type == CycleMessageType::Finish);
    _failPanel.GetNode().SetActive(type == CycleMessageType::Fail);
    if (type == CycleMessageType::Result)
        _resultPanel.Show();
    else
        _resultPanel.Hide();
}

void GameStatePanelPresenter::SetTitle(const LevelCreatedInfo& info) {
    std::string title = fmt::format("Level {0}", info.LevelIndex() + 1);
    _readyPanel.SetTitle(title);
    _resultPanel.SetTitle(title);
}

}  // namespace poseway
