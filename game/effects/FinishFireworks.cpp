/*
 * Listens to the cycle messages and, on a finish at the line, runs a task that pushes one
 * fireworks request per interval.
 */
#include "game/effects/FinishFireworks.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

namespace poseway {

void FinishFireworks::Start() {
    if (!_gameStateDirector || !_worldEffects) return;
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            // The result cycle leaves a running show alone; every other message ends it.
            if (message->Type() == CycleMessageType::Result) return;
            _show.Cancel();
            // A cancelled source stays cancelled, so the next show needs a fresh one.
            _show = engine::CancellationSource();
            auto* finish = dynamic_cast<const FinishMessage*>(message.get());
            if (finish && finish->IsFinishLine()) Play(_show.Token()).Forget();
        })
        .AddTo(GetBag());
}

engine::Task<> FinishFireworks::Play(engine::CancellationToken token) {
    auto& tasks = GetWorld().GetTasks();
    for (int i = 0; i < bursts && !offsets.empty(); ++i) {
        auto* centre = around.Get();
        if (!centre || token.IsCancellationRequested()) co_return;
        // Offsets repeat in order: with three of them, burst 4 uses offsets[1].
        glm::vec3 at = centre->GetPosition() + offsets[static_cast<size_t>(i) % offsets.size()];
        _worldEffects->PlayStageEffect().OnNext(EffectPlayInfo(at, EffectType::Fireworks));
        co_await tasks.Delay(interval, token);
    }
}

}  // namespace poseway
