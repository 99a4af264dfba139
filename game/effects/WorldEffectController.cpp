/*
 * Routes each pushed request to the scene method for its kind, within the same call.
 */
#include "game/effects/WorldEffectController.h"

#include "game/effects/WorldEffect.h"

#include "engine/core/Log.h"

namespace poseway {

WorldEffectController::WorldEffectController(WorldEffect& worldEffect) : _worldEffect(worldEffect) {
    // Subscribed at construction, so requests are taken from the start until Dispose ends the
    // subscription.
    _playStageStageStageEffectSubject.AsObservable()
        .Subscribe([this](const EffectPlayInfo& info) { Dispatch(info); })
        .AddTo(_disposable);
}

void WorldEffectController::Dispatch(const EffectPlayInfo& info) {
    // Read unsigned so that negative values land in the warning too.
    auto kind = static_cast<uint32_t>(info.EffectType);
    // Cast to unsigned, -1 becomes 4294967295 and fails this test as 4 does. A new kind needs this
    // bound raised as well as a case below, or it is dropped with a warning.
    if (kind >= 4) {
        engine::Log::Warning("Unexpected StageEffectType {0}", static_cast<int32_t>(info.EffectType));
        return;
    }
    switch (info.EffectType) {
        case EffectType::PickupHeart: _worldEffect.ShowPickupHeart(info.WorldPosition); break;
        case EffectType::Fireworks: _worldEffect.ShowFireworks(info.WorldPosition); break;
        case EffectType::SparkExplosion: _worldEffect.ShowSparkExplosion(info.WorldPosition); break;
        case EffectType::DustSmoke: _worldEffect.ShowDustSmoke(info.WorldPosition); break;
    }
}

}  // namespace poseway
