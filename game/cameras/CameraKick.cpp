/*
 * Jolts the camera with a punch and a shake that each fade out over their own time. Punch and
 * Shake start them, and Update passes both to the CameraBrain, then advances their clocks.
 */
#include "game/cameras/CameraKick.h"

#include "engine/camera_rig/CameraBrain.h"
#include "engine/scene/World.h"

#include <algorithm>
#include <cmath>

namespace poseway {

// Falls off as a square: halfway through, 0.5 * 0.5 leaves a quarter of the strength.
float CameraKick::Kick::Left() const {
    if (!IsOn()) return 0;
    float t = 1 - elapsed / seconds;
    return t * t;
}

void CameraKick::Kick::Start(float s, float duration) {
    if (duration <= 0 || s <= 0) return;
    // A weaker kick does not cut short a stronger one: strength 4 halfway through has 1 left, so
    // 0.5 is ignored and 2 takes over.
    if (IsOn() && strength * Left() > s) return;
    strength = s;
    seconds = duration;
    elapsed = 0;
}

void CameraKick::Punch(float degrees, float seconds) { _punch.Start(degrees, seconds); }

void CameraKick::Shake(float amplitude, float seconds) { _shake.Start(amplitude, seconds); }

void CameraKick::Update() {
    auto* brain = GetComponent<engine::CameraBrain>();
    if (!brain) return;
    if (!IsKicking()) {
        if (_applied) brain->SetKick(glm::vec3(0), 0);
        _applied = false;
        return;
    }
    float dt = GetWorld().GetTime().GetDeltaTime();
    // Two unrelated frequencies a side, so that the wobble does not read as a circle.
    float t = _shake.elapsed;
    float a = _shake.strength * _shake.Left();
    glm::vec3 offset{a * std::sin(t * 47.0f) * 0.8f + a * std::sin(t * 23.0f + 1.3f) * 0.4f,
                     a * std::sin(t * 39.0f + 0.7f) * 0.6f, 0};
    brain->SetKick(offset, -_punch.strength * _punch.Left());
    _applied = true;
    // Stopping at the full time keeps Left at 0; past it the square would grow again.
    _punch.elapsed = std::min(_punch.elapsed + dt, _punch.seconds);
    _shake.elapsed = std::min(_shake.elapsed + dt, _shake.seconds);
}

}  // namespace poseway
