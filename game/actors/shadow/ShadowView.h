#pragma once
// The shadow guide that waits ahead, mirroring the player.
#include "game/actors/ActorInfos.h"
#include "game/actors/mate/MateView.h"
#include "game/levels/LevelHorizontalInfo.h"

#include "engine/content/Template.h"
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine {
class Camera;
class Material;
}  // namespace engine

namespace poseway {

class ShadowPrefab;

// The shadow guide: a figure at the level's current shadow marker that
// takes the player's x, rotation and pose every frame, moves on to the next
// marker at each fade-out volume it meets, and is removed after the last.
// It is hidden while it overlaps the runner or a mate in the main camera's
// picture, and from kHideDepth before the player until it moves on (it meets
// the fade-out volume behind the player): a guide must never stand in front of
// the runner or hide a mate.
class ShadowView : public engine::Component {
public:
    static constexpr float kHideDepth = 1.2f;
    // The box either figure fills, from its feet: half its width and its height.
    static constexpr float kFigureHalfWidth = 0.5f;
    static constexpr float kFigureHeight = 2.0f;
    // The box a figure fills, from its feet: half its width, its bottom and its top.
    struct Box {
        float halfWidth, bottom, top;
    };
    static constexpr Box kFigureBox{kFigureHalfWidth, 0, kFigureHeight};
    // A mate's frozen pose may spread or raise its arms, and its feet have soles: its box is larger.
    static constexpr Box kMateBox{0.9f, -0.15f, 2.4f};

    std::shared_ptr<const engine::Material> replaceMaterial;
    std::shared_ptr<const engine::Template> shadowPrefab;

    void SetPlayerTransform(engine::Ref<engine::Node> t) { _playerTransform = t; }
    // The mates the figure must keep clear of in the picture.
    void SetMateView(const MateView& mates) { _mates = engine::Ref<const MateView>(&mates); }
    void LevelCreatedInitialize(const InitializeShadowInfo& info);
    // The figure leaves with its level, not here.
    void ClearShadow() {}

    ShadowPrefab* GetShadowInstance() const { return _shadowInstance.Get(); }
    int GetCurrentMarkerIndex() const { return _currentMarkerIndex; }

protected:
    void Start() override;

private:
    void Mirror();
    // Whether the figure's box meets the runner's or a mate's in the main camera's picture.
    bool Overlaps(const glm::vec3& figureFeet, const glm::vec3& playerFeet);
    void MoveNextMarker(ShadowPrefab* reporter);

    engine::rx::Subject<ShadowPrefab*> _moveNextMarker;
    engine::Ref<engine::Node> _playerTransform;
    LevelHorizontalInfo _levelHorizontal;
    std::vector<engine::Ref<ShadowMarker>> _shadowMarkers;
    int _currentMarkerIndex = 0;
    engine::Ref<ShadowPrefab> _shadowInstance;
    engine::Ref<engine::Camera> _camera;
    engine::Ref<const MateView> _mates;
};

}  // namespace poseway
