#pragma once
// Which level comes next, and the scroll flag.
#include "game/directors/IGameStateDirector.h"
#include "game/levels/ILevelService.h"

#include "engine/di/Container.h"

namespace poseway {

// Turns Ready messages into level indices (first, next, same again), keeps
// the scroll flag in step with the cycle, and announces built levels.
class LevelService final : public ILevelService, public engine::di::IDisposable {
public:
    explicit LevelService(IGameStateDirector& gameStateDirector);

    engine::rx::Observable<LevelCreatedInfo> OnLevelCreated() const override {
        return _levelCreated.SkipLatestValueOnSubscribe();
    }
    const engine::rx::ReadOnlyReactiveProperty<int>& LevelIndex() const override { return _levelIndex; }
    void CompleteCreateLevel(const LevelCreatedInfo& info) override { _levelCreated.SetValue(info); }
    engine::CancellationToken CancellationToken() const override { return _cancellation.Token(); }
    const engine::rx::ReadOnlyReactiveProperty<bool>& IsScroll() const override { return _isScroll; }

    void Dispose() override { _cancellation.Cancel(); }

private:
    void SetCycle(const CycleMessagePtr& message);
    void Ready(const ReadyMessage& message);

    bool _isFirstReadyCycle = true;
    engine::CancellationSource _cancellation;
    engine::rx::ReactiveProperty<LevelCreatedInfo> _levelCreated;
    engine::rx::ReactiveProperty<int> _levelIndex{0};
    engine::rx::ReactiveProperty<bool> _isScroll{false};
    engine::rx::Subscription _cycleSubscription;
    engine::rx::SubscriptionBag _logs;
};

}  // namespace poseway
