#pragma once
// One instance of a world effect.
#include "engine/core/Handle.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace engine {
class ParticleSystem;
}

namespace poseway {

// A one-shot particle effect on the root of its template: Play places and
// starts it, and after the particle system's duration it says it is finished
// (unless its node was hidden or destroyed first).
class StageEffect : public engine::Component {
public:
    engine::Ref<engine::ParticleSystem> particle;

    void Play(glm::vec3 pos);
    // A bigger or smaller play of the same template: more particles, flying
    // farther. 1 is the template's own; it holds until set again.
    void SetStrength(float strength);
    // The first finished notice after subscription, then completion.
    engine::rx::Observable<engine::rx::Unit> OnFinishedAsync() const { return _finishedSubject.AsObservable().Take(1); }
    float GetDuration() const { return _duration; }

protected:
    // Dust smoke replays from the start; the others count on deactivation having reset them.
    virtual bool RewindsOnPlay() const { return false; }
    void Awake() override;
    void OnDestroy() override;

private:
    engine::rx::Subject<engine::rx::Unit> _finishedSubject;
    engine::rx::Subscription _timer;
    float _duration = 0;
    int _burstCount = 0;
    float _startSpeed = 0;
};

}  // namespace poseway
