#pragma once
// One clip instance in a playing timeline: its behaviour (if any), the clip's
// local time and its duration. Local time runs past the duration while a clip
// is held after its end. Built by a PlayableAsset, owned by the director.
#include "engine/timeline/PlayableBehaviour.h"

#include <memory>

namespace engine {

class Playable {
public:
    // An instance with no behaviour.
    Playable() = default;
    explicit Playable(std::unique_ptr<PlayableBehaviour> behaviour) : _behaviour(std::move(behaviour)) {}

    PlayableBehaviour* GetBehaviour() const { return _behaviour.get(); }
    template <class B>
    B* GetBehaviour() const {
        return dynamic_cast<B*>(_behaviour.get());
    }

    double GetTime() const { return _time; }
    void SetTime(double time) { _time = time; }
    double GetDuration() const { return _duration; }
    void SetDuration(double duration) { _duration = duration; }

private:
    std::unique_ptr<PlayableBehaviour> _behaviour;
    double _time = 0;
    double _duration = 0;
};

}  // namespace engine
