#pragma once
// A level template's root: lays out the course, scrolls it while the run is
// on, speeds up after the start gate, and keeps every panel told whether the
// player stands at its hole. Only the next kLabelsAhead walls carry their
// coin label, so that the far walls do not stack into a heap of text, and a
// label fades out before its wall reaches the runner, so that it never stands
// over the runner.
#include "game/actors/player/PlayerMoveInfo.h"
#include "game/levels/LevelHorizontalInfo.h"
#include "game/levels/Markers.h"

#include "engine/content/Template.h"
#include "engine/rx/CallbackList.h"
#include "engine/rx/Observable.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace poseway {

class BodyPanelPool;
class BodyPanelRenderer;
class BodyPanelStart;

class LevelPrefab : public engine::Component {
public:
    virtual void Initialize(engine::rx::Observable<PlayerMoveInfo> onPlayerMove,
                            std::shared_ptr<const engine::Template> invisiblePrefab, BodyPanelPool& bodyPanelPool) = 0;
    virtual engine::Task<engine::Node*> GetPlayerStartTransformAsync(engine::CancellationToken token) = 0;
    virtual engine::Task<std::vector<engine::Ref<MateMarker>>> GetMateMarkersAsync(engine::CancellationToken token) = 0;
    virtual engine::Task<std::vector<engine::Ref<ShadowMarker>>> GetShadowMarkersAsync(
        engine::CancellationToken token) = 0;
    virtual LevelHorizontalInfo GetLevelHorizontal() const = 0;
    virtual void SetScrollEnabled(bool value) = 0;
};

class LevelPrefabDev : public LevelPrefab {
public:
    static constexpr float BodyPanelInterval = 20;
    static constexpr int kLabelsAhead = 2;
    // A label fades out from this far before the runner, and is gone by kLabelGoneAt.
    static constexpr float kLabelFadeFrom = 9;
    static constexpr float kLabelGoneAt = 4;

    engine::Ref<engine::Node> player;
    engine::Ref<engine::Node> scroll;
    engine::Ref<engine::Node> leftEdge;
    engine::Ref<engine::Node> rightEdge;
    engine::Ref<BodyPanelStart> bodyPanelStart;
    std::shared_ptr<const engine::Template> bodyPanelRenderPrefab;
    std::shared_ptr<const engine::Template> finishPrefab;
    float _scrollSpeed = 5;
    float ScrollAccel = 2;

    void Initialize(engine::rx::Observable<PlayerMoveInfo> onPlayerMove,
                    std::shared_ptr<const engine::Template> invisiblePrefab, BodyPanelPool& bodyPanelPool) override;
    engine::Task<engine::Node*> GetPlayerStartTransformAsync(engine::CancellationToken token) override;
    engine::Task<std::vector<engine::Ref<MateMarker>>> GetMateMarkersAsync(engine::CancellationToken token) override;
    engine::Task<std::vector<engine::Ref<ShadowMarker>>> GetShadowMarkersAsync(
        engine::CancellationToken token) override;
    LevelHorizontalInfo GetLevelHorizontal() const override { return _levelHorizontal; }
    void SetScrollEnabled(bool value) override { _isScroll = value; }

    float GetScrollSpeed() const { return _scrollSpeed; }
    bool IsScroll() const { return _isScroll; }
    const std::vector<engine::Ref<BodyPanelRenderer>>& GetBodyPanels() const { return _bodyPanelRenderers; }
    void Update();

protected:
    void Awake() override;
    void Start() override;

private:
    void UpdateColorOk(const glm::vec3& playerPosition);
    void ShowNextLabels();
    engine::Task<> SpeedUpScrollSpeed(engine::CancellationToken token);

    bool _isScroll = false;
    LevelHorizontalInfo _levelHorizontal;
    std::vector<engine::Ref<BodyPanelRenderer>> _bodyPanelRenderers;
    std::vector<engine::Ref<BodyPanelRenderer>> _colorOkPanels;
    engine::rx::CallbackList<BodyPanelRenderer&> _bodyPanelDestroy;
    engine::rx::Subscription _bodyPanelDestroyed;
};

// The same course under another name; some templates carry this one.
class LevelPrefabCpi : public LevelPrefabDev {};

}  // namespace poseway
