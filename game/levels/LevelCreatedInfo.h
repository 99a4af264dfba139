/*
 * Bundles the outcome of one level build into a value that LevelPool fills through the constructor
 * and others read through getters. Markers and start node are held as Refs, so the record does not
 * keep them alive, and a stored copy can outlast what it points to.
 */
#pragma once
// What a freshly built level tells the rest of the game. Its markers and
// start node belong to the level instance and are gone after the next build.
#include "game/levels/LevelHorizontalInfo.h"
#include "game/levels/Markers.h"

#include "engine/scene/Node.h"

#include <vector>

namespace poseway {

class LevelCreatedInfo {
public:
    LevelCreatedInfo() = default;
    // The vectors are taken by value and moved in, so a caller that moves its own, as LevelPool
    // does, avoids copying them.
    LevelCreatedInfo(int levelIndex, engine::Ref<engine::Node> playerStartTransform,
                     std::vector<engine::Ref<MateMarker>> mateMarkers,
                     std::vector<engine::Ref<ShadowMarker>> shadowMarkers, LevelHorizontalInfo levelHorizontal)
        : _levelHorizontal(levelHorizontal),
          _mateMarkers(std::move(mateMarkers)),
          _shadowMarkers(std::move(shadowMarkers)),
          _levelIndex(levelIndex),
          _playerStartTransform(playerStartTransform) {}

    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }
    const std::vector<engine::Ref<MateMarker>>& MateMarkers() const { return _mateMarkers; }
    const std::vector<engine::Ref<ShadowMarker>>& ShadowMarkers() const { return _shadowMarkers; }
    // The index as it was requested, not wrapped to the number of templates.
    int LevelIndex() const { return _levelIndex; }
    // Looked up at each call; check for null, since the node may have been destroyed.
    engine::Node* PlayerStartTransform() const { return _playerStartTransform.Get(); }
    // Counts the references, including those whose marker has since gone.
    int MateCount() const { return static_cast<int>(_mateMarkers.size()); }

    bool operator==(const LevelCreatedInfo& o) const {
        return _levelHorizontal == o._levelHorizontal && _mateMarkers == o._mateMarkers &&
               _shadowMarkers == o._shadowMarkers && _levelIndex == o._levelIndex &&
               _playerStartTransform == o._playerStartTransform;
    }

private:
    LevelHorizontalInfo _levelHorizontal;
    std::vector<engine::Ref<MateMarker>> _mateMarkers;
    std::vector<engine::Ref<ShadowMarker>> _shadowMarkers;
    int _levelIndex = 0;
    engine::Ref<engine::Node> _playerStartTransform;
};

}  // namespace poseway
