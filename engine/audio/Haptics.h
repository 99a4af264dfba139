#pragma once
// Short vibrations on devices that have them: the platform that can vibrate
// hands in how, and everything else leaves this module out. Not a pattern
// player: one pulse of some milliseconds per call.
#include "engine/scene/World.h"

#include <functional>
#include <utility>

namespace engine {

class Haptics : public WorldModule {
public:
    explicit Haptics(std::function<void(int milliseconds)> vibrate) : _vibrate(std::move(vibrate)) {}
    void Vibrate(int milliseconds) {
        if (_vibrate && milliseconds > 0) _vibrate(milliseconds);
    }

private:
    std::function<void(int)> _vibrate;
};

}  // namespace engine
