/*
 * Adds up frame time against the limit of the current phase, flips the phase once past it and
 * passes the new state to the target, if there is one.
 */
#include "game/machines/SwitchOnOff.h"

#include "engine/scene/World.h"

namespace poseway {

void SwitchOnOff::Update() {
    _time += GetWorld().GetTime().GetDeltaTime();
    float limit = _isOn ? _durationOn : _durationOff;
    if (_time <= limit) return;
    _time -= limit;
    _isOn = !_isOn;
    if (auto* t = target.Get()) t->SetActive(_isOn);
}

}  // namespace poseway
