/*
 * Connects the state director and the level service to five panels, and the panels' buttons back
 * to the director. A finish message writes its texts before the panels switch, and the result
 * panel shows them once the Result cycle comes. The title is stored when a level is created, so
 * that the outcome texts can use it later.
 */
#include "game/gamestatepanels/GameStatePanelPresenter.h"

#include <fmt/format.h>

namespace poseway {

void GameStatePanelPresenter::Start() {
    _gameStateDirector.OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            if (auto* finish = dynamic_cast<const FinishMessage*>(message.get())) SetOutcome(*finish);
            SetCycle(message->Type());
        })
        .AddTo(_subscriptions);
    _levelService.OnLevelCreated()
        .Subscribe([this](const LevelCreatedInfo& info) { SetTitle(info); })
        .AddTo(_subscriptions);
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
    // This panel goes through its own Show and Hide, where the other four have their nodes
    // switched.
    if (type == CycleMessageType::Result)
        _resultPanel.Show();
    else
        _resultPanel.Hide();
}

void GameStatePanelPresenter::SetTitle(const LevelCreatedInfo& info) {
    // Level indices count from 0, so index 0 reads "Level 1".
    _title = fmt::format("Level {0}", info.LevelIndex() + 1);
    _readyPanel.SetTitle(_title);
    _resultPanel.SetTitle(_title);
}

// Only the finish line clears the stage; a wall says how far the run got.
void GameStatePanelPresenter::SetOutcome(const FinishMessage& finish) {
    if (finish.IsFinishLine()) {
        _finishPanel.SetText("Finish!");
        _resultPanel.SetTexts("Great", "Stage clear", _title);
    } else {
        // A stop with a BodyPanelIndex of 7 reads "7/" and then the finish line's index; the level
        // title moves to the first text.
        _finishPanel.SetText("Ouch!");
        _resultPanel.SetTexts(
            _title, fmt::format("{0}/{1} walls", finish.BodyPanelIndex(), FinishMessage::kFinishLineIndex), "");
    }
}

}  // namespace poseway
