/*
 * Plays a particle system for the length Awake read from it, with a timer rather than the
 * particles giving the finished notice.
 */
#include "game/effects/StageEffect.h"

#include "engine/particles/ParticleSystem.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneStreams.h"

#include <algorithm>
#include <cmath>

namespace poseway {

void StageEffect::Awake() {
    if (!particle) particle = GetNode().GetComponent<engine::ParticleSystem>();
    // Read once: the pool's timing stays as the template set it.
    _duration = particle ? particle->duration : 0.0f;
    _burstCount = particle ? particle->burstCount : 0;
    _startSpeed = particle ? particle->startSpeed : 0.0f;
}

void StageEffect::SetStrength(float strength) {
    auto* p = particle.Get();
    if (!p) return;
    strength = std::max(strength, 0.0f);
    // Scaled from the values Awake kept, so repeated calls don't compound: at strength 4 a burst
    // of 10 becomes 40, at twice the speed.
    p->burstCount = static_cast<int>(std::lround(static_cast<float>(_burstCount) * strength));
    p->startSpeed = _startSpeed * std::sqrt(strength);
}

void StageEffect::Play(glm::vec3 pos) {
    GetNode().SetPosition(pos);
    if (auto* p = particle.Get()) {
        if (RewindsOnPlay()) p->SetTime(0);
        p->Play();
    }
    // Disabling the node ends the timer, so a hidden effect gives no late finished notice.
    _timer = engine::TakeUntilDisable(engine::Timer(GetWorld(), _duration), *this)
                 .Subscribe([this](const engine::rx::Unit&) { _finishedSubject.OnNext(engine::rx::Unit{}); });
}

void StageEffect::OnDestroy() {
    _timer.Dispose();
    _finishedSubject.OnCompleted();
}

}  // namespace poseway
