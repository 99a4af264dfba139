/*
 * Shows and hides the run-start button from two event streams and turns its click into a run
 * start. Inject has to come before Start, which otherwise logs a warning and subscribes to
 * nothing.
 */
#include "game/inputpanels/FullScreenButtons.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneStreams.h"

namespace poseway {

void FullScreenButtons::Start() {
    engine::Button* button = runStartButton.Get();
    if (!button || !_gameStateDirector || !_levelService) {
        engine::Log::Warning("FullScreenButtons on {0} is missing its button or its services", GetNode().GetName());
        return;
    }
    // The handlers hold a weak-style Ref and look the node up on each event, so a button that is
    // gone is skipped.
    engine::Ref<engine::Node> buttonNode(button->GetNode());
    engine::AddTo(_gameStateDirector->OnChangeCycle().Subscribe([buttonNode](const CycleMessagePtr&) {
        if (auto* n = buttonNode.Get()) n->SetActive(false);
    }),
                  *this);
    engine::AddTo(_levelService->OnLevelCreated().Subscribe([buttonNode](const LevelCreatedInfo&) {
        if (auto* n = buttonNode.Get()) n->SetActive(true);
    }),
                  *this);
    IGameStateDirector* director = _gameStateDirector;
    // Tied to the button's lifetime, unlike the two subscriptions above, which end with this
    // component.
    engine::AddTo(button->OnClick().Subscribe([director](const engine::rx::Unit&) { director->StartRun(); }), *button);
}

}  // namespace poseway
