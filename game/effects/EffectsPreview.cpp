#include "game/effects/EffectsPreview.h"

#include "game/GameSession.h"
#include "game/effects/IWorldEffectController.h"

namespace poseway {

void EffectsPreview::BeforeFrame() {
    if (_done) return;
    double now = _session.GetWorld().GetTime().GetTime();
    if (_startTime < 0) _startTime = now;
    double elapsed = now - _startTime;
    if (_played < 4 && elapsed >= _played * kPhaseSeconds) {
        auto& controller = _session.Resolve<IWorldEffectController>();
        controller.PlayStageEffect().OnNext(EffectPlayInfo(kPosition, static_cast<EffectType>(_played)));
        ++_played;
    }
    if (elapsed >= 4 * kPhaseSeconds) _done = true;
}

}  // namespace poseway
