#pragma once
// Short kicks of the main camera on top of what its brain films: a punch
// (the lens narrows for a moment, as if the camera leaned in) and a shake.
// Each dies away over its own seconds; a new one replaces a weaker one.
// Deterministic: it draws no random numbers, so a run plays the same.
#include "engine/scene/Component.h"

namespace poseway {

class CameraKick : public engine::Component {
public:
    // `degrees` of field of view taken off at once and given back over `seconds`.
    void Punch(float degrees, float seconds);
    // A wobble of `amplitude` world units, dying away over `seconds`.
    void Shake(float amplitude, float seconds);
    bool IsKicking() const { return _punch.IsOn() || _shake.IsOn(); }
    bool IsShaking() const { return _shake.IsOn(); }

    void Update();

private:
    struct Kick {
        float strength = 0, seconds = 0, elapsed = 0;
        bool IsOn() const { return elapsed < seconds; }
        // What is left of it, from 1 down to 0.
        float Left() const;
        void Start(float s, float duration);
    };

    Kick _punch, _shake;
    bool _applied = false;
};

}  // namespace poseway
