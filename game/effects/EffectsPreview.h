#pragma once
// Shows the four world effects one after another in front of the run camera,
// for screenshots: nothing in the game itself plays them.
#include "game/effects/EffectType.h"

#include "engine/rx/Subscription.h"

#include <glm/glm.hpp>

namespace poseway {

class GameSession;

class EffectsPreview {
public:
    static constexpr double kPhaseSeconds = 1.5;
    static inline const glm::vec3 kPosition{0, 1.5f, 3};

    // Plays the next effect in the input phase of the frame its phase begins.
    explicit EffectsPreview(GameSession& session);
    EffectsPreview(const EffectsPreview&) = delete;
    EffectsPreview& operator=(const EffectsPreview&) = delete;

    // True once all four effects have had their phase.
    bool IsDone() const { return _done; }

private:
    void OnInput();

    GameSession& _session;
    engine::rx::Subscription _hook;
    double _startTime = -1;
    int _played = 0;
    bool _done = false;
};

}  // namespace poseway
