/*
 * Runs a fixed timeline from an input hook: each call works out the time since the first call and
 * plays at most one effect through the session's world effect controller.
 */
#include "game/effects/EffectsPreview.h"

#include "game/GameSession.h"
#include "game/effects/IWorldEffectController.h"

namespace poseway {

EffectsPreview::EffectsPreview(GameSession& session) : _session(session) {
    _hook = session.GetWorld().AddHook(engine::FrameHook::Input, [this] { OnInput(); });
}

void EffectsPreview::OnInput() {
    if (_done) return;
    // The clock has already moved on to this frame; phases count from the frame before.
    auto& time = _session.GetWorld().GetTime();
    double now = time.GetTime() - time.GetDeltaTime();
    if (_startTime < 0) _startTime = now;
    double elapsed = now - _startTime;
    // Effects fall due at 0, 1.5, 3 and 4.5 seconds, and the preview is done at 6, so the last one
    // gets a full phase too.
    if (_played < 4 && elapsed >= _played * kPhaseSeconds) {
        auto& controller = _session.Resolve<IWorldEffectController>();
        controller.PlayStageEffect().OnNext(EffectPlayInfo(kPosition, static_cast<EffectType>(_played)));
        ++_played;
    }
    if (elapsed >= 4 * kPhaseSeconds) _done = true;
}

}  // namespace poseway
