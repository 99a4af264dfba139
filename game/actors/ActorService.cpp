/*
 * Translates level and cycle messages into the crowd's streams, keeping nothing between messages
 * but its subjects and subscriptions.
 */
#include "game/actors/ActorService.h"

namespace poseway {

ActorService::ActorService(ILevelService& levelService, IGameStateDirector& gameStateDirector) {
    levelService.OnLevelCreated()
        .Subscribe([this](const LevelCreatedInfo& info) { OnLevelCreated(info); })
        .AddTo(_disposable);
    gameStateDirector.OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            // The stream carries pointers, and a null one is dropped here because the handler
            // takes a reference.
            if (message) OnChangeCycle(*message);
        })
        .AddTo(_disposable);
}

void ActorService::OnLevelCreated(const LevelCreatedInfo& info) {
    // One formation slot per mate: every mate can be won once.
    _initializeDoppel.OnNext(
        InitializeDoppelInfo(info.LevelHorizontal(), info.PlayerStartTransform(), info.MateCount()));
    _initializeShadow.OnNext(InitializeShadowInfo(info.LevelHorizontal(), info.ShadowMarkers()));
    _initializeMate.OnNext(InitializeMateInfo(info.LevelHorizontal(), info.MateMarkers()));
}

void ActorService::OnChangeCycle(const IChangeCycleMessage& message) {
    switch (message.Type()) {
        // One Ready reaches followers and shadow alike, since ClearDoppel and ClearShadow both
        // expose this subject. Cycle types without a case emit nothing.
        case CycleMessageType::Ready: _clear.OnNext({}); break;
        case CycleMessageType::Fail: _fail.OnNext({}); break;
        case CycleMessageType::Finish: _finish.OnNext({}); break;
        default: break;
    }
}

}  // namespace poseway
