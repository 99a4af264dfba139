/*
 * Translates the game cycle's messages into a level index and a scroll flag: a Ready message
 * settles the index, and each message sets the flag anew. Cancelling the token, as Dispose does,
 * also ends the cycle subscription.
 */
#include "game/levels/LevelService.h"

#include "engine/core/Log.h"

namespace poseway {

LevelService::LevelService(IGameStateDirector& gameStateDirector) {
    _cycleSubscription = gameStateDirector.OnChangeCycle().Subscribe([this](const CycleMessagePtr& m) { SetCycle(m); });
    _cancellation.Token().Register([this] { _cycleSubscription.Dispose(); });
    // Made first, so each line is written before any other subscriber sees the value.
    _levelCreated.SkipLatestValueOnSubscribe()
        .Subscribe([](const LevelCreatedInfo&) { engine::Log::Info("LevelCreated"); })
        .AddTo(_logs);
    _levelIndex.SkipLatestValueOnSubscribe()
        .Subscribe([](const int& index) { engine::Log::Info("LevelIndex {0}", index); })
        .AddTo(_logs);
}

void LevelService::SetCycle(const CycleMessagePtr& message) {
    // The index goes out first, while the scroll flag still holds the previous cycle's value.
    if (message->Type() == CycleMessageType::Ready) Ready(static_cast<const ReadyMessage&>(*message));
    _isScroll.SetValue(message->Type() == CycleMessageType::Run);
}

void LevelService::Ready(const ReadyMessage& message) {
    if (_isFirstReadyCycle) {
        // The value is unchanged here, so the notification has to be forced or no level would be
        // built.
        _levelIndex.SetValueAndForceNotify(_levelIndex.Value());
        _isFirstReadyCycle = false;
    } else if (message.IsRetry()) {
        _levelIndex.SetValueAndForceNotify(_levelIndex.Value());
    } else {
        // Starting from 0, a first Ready, a retry and a plain Ready announce 0, 0 and 1.
        _levelIndex.SetValue(_levelIndex.Value() + 1);
    }
}

}  // namespace poseway
