#pragma once
// The service that takes world effect requests.
#include "game/effects/IWorldEffectController.h"

#include "engine/di/Container.h"
#include "engine/rx/Subject.h"

namespace poseway {

class WorldEffect;

// Hands each effect request to the scene's WorldEffect; unknown kinds are logged and dropped.
class WorldEffectController final : public IWorldEffectController, public engine::di::IDisposable {
public:
    explicit WorldEffectController(WorldEffect& worldEffect);

    engine::rx::IObserver<EffectPlayInfo>& PlayStageEffect() override { return _playStageStageStageEffectSubject; }
    void Dispose() override { _disposable.Dispose(); }

private:
    void Dispatch(const EffectPlayInfo& info);

    WorldEffect& _worldEffect;
    engine::rx::SubscriptionBag _disposable;
    engine::rx::Subject<EffectPlayInfo> _playStageStageStageEffectSubject;
};

}  // namespace poseway
