#pragma once
// Shows the four world effects one after another in front of the run camera,
// for screenshots: nothing in the game itself plays them.
#include "game/effects/EffectType.h"

#include <glm/glm.hpp>

namespace poseway {

class GameSession;

class EffectsPreview {
public:
    static constexpr double kPhaseSeconds = 1.5;
    static inline const glm::vec3 kPosition{0, 1.5f, 3};

    explicit EffectsPreview(GameSession& session) : _session(session) {}

    // Call once before each frame's step; plays the next effect when its phase begins.
    void BeforeFrame();
    // True once all four effects have had their phase.
    bool IsDone() const { return _done; }

private:
    GameSession& _session;
    double _startTime = -1;
    int _played = 0;
    bool _done = false;
};

}  // namespace poseway
