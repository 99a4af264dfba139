#pragma once
// What the actor service hands the crowd for each new level: the formation's
// size and anchor for the followers, the waypoints for the shadow guide, the
// places for the mates. Plain values; the marker lists belong to the level.
#include "game/levels/LevelHorizontalInfo.h"
#include "game/levels/Markers.h"

#include "engine/scene/Node.h"

#include <vector>

namespace poseway {

class InitializeDoppelInfo {
public:
    InitializeDoppelInfo(const LevelHorizontalInfo& levelHorizontal, engine::Ref<engine::Node> playerStartTransform,
                         int maxDoppelCount)
        : _maxDoppelCount(maxDoppelCount),
          _playerStartTransform(playerStartTransform),
          _levelHorizontal(levelHorizontal) {}

    int MaxDoppelCount() const { return _maxDoppelCount; }
    engine::Node* PlayerStartTransform() const { return _playerStartTransform.Get(); }
    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }

private:
    int _maxDoppelCount;
    engine::Ref<engine::Node> _playerStartTransform;
    LevelHorizontalInfo _levelHorizontal;
};

class InitializeShadowInfo {
public:
    InitializeShadowInfo(const LevelHorizontalInfo& levelHorizontal,
                         std::vector<engine::Ref<ShadowMarker>> shadowMarkers)
        : _shadowMarkers(std::move(shadowMarkers)), _levelHorizontal(levelHorizontal) {}

    const std::vector<engine::Ref<ShadowMarker>>& ShadowMarkers() const { return _shadowMarkers; }
    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }

private:
    std::vector<engine::Ref<ShadowMarker>> _shadowMarkers;
    LevelHorizontalInfo _levelHorizontal;
};

class InitializeMateInfo {
public:
    InitializeMateInfo(const LevelHorizontalInfo& levelHorizontal, std::vector<engine::Ref<MateMarker>> mateMarkers)
        : _mateMarkers(std::move(mateMarkers)), _levelHorizontal(levelHorizontal) {}

    const std::vector<engine::Ref<MateMarker>>& MateMarkers() const { return _mateMarkers; }
    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }

private:
    std::vector<engine::Ref<MateMarker>> _mateMarkers;
    LevelHorizontalInfo _levelHorizontal;
};

// Declared beside the others for the shadow's marker hand-over; nothing builds one yet.
class CreateShadowInfo {
public:
    explicit CreateShadowInfo(engine::Ref<engine::Node> markerTransform) : _markerTransform(markerTransform) {}
    engine::Node* MarkerTransform() const { return _markerTransform.Get(); }

private:
    engine::Ref<engine::Node> _markerTransform;
};

}  // namespace poseway
