#pragma once
// Body panels: walls with a pose-shaped hole, the slots that film their
// silhouettes, and the start gate of the panel run.
#include "game/levels/LevelHorizontalInfo.h"
#include "game/levels/bodypanels/IPoseJudge.h"

#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

#include <functional>
#include <memory>

namespace engine {
class Material;
class MeshRenderer;
class TextMesh;
class Camera;
class RenderTexture;
}  // namespace engine

namespace poseway {

class InvisibleMarker;

// The material property ids the panel shader reads.
struct BodyPanelShaderParameter {
    static int Alpha();
    static int Outline();
    static int ColorOk();
};

class BodyPanelRenderer : public engine::Component, public IPoseJudge {
public:
    engine::Ref<engine::Node> correctPosePosition;
    engine::Ref<engine::MeshRenderer> quadRenderer;
    engine::Ref<engine::TextMesh> text;

    void Initialize(std::shared_ptr<engine::Material> quadPanelMaterial, int index, const glm::vec3& localPosition,
                    const LevelHorizontalInfo& levelHorizontal, std::function<void(BodyPanelRenderer&)> destroyAction);
    bool IsInCorrectPosition(const glm::vec3& position) const override;
    int PanelIndex() const override { return _panelIndex; }
    glm::vec3 HolePosition() const override { return CorrectPosePosition(); }
    glm::vec3 CorrectPosePosition() const { return correctPosePosition->GetPosition(); }
    std::pair<float, float> HorizontalRatioAndX() const {
        return {_holeHorizontalRatio, correctPosePosition->GetPosition().x};
    }
    void SetColorOkEnabled(bool isOk) { _colorOkEnabled.SetValue(isOk); }
    // The "+ N coin" label above the wall, shown or not by the walls-ahead rule,
    // and faded by `near` (1 far off, 0 close by). Its colour says it; whether it
    // is switched on is for the labels' guard against the overlay.
    void SetLabelShown(bool shown, float near);
    bool IsLabelShown() const { return _labelShown; }
    float GetLabelAlpha() const;
    float HoleHorizontalRatio() const { return _holeHorizontalRatio; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<> FadeOut(engine::CancellationToken token);
    void SetMaterialInt(int id, int value);
    void SetMaterialFloat(int id, float value);

    engine::Ref<engine::Component> _trigger;
    LevelHorizontalInfo _levelHorizontal;
    float _holeHorizontalRatio = 0;
    void ApplyLabel();

    engine::rx::ReactiveProperty<bool> _colorOkEnabled{false};
    glm::vec4 _labelColor{1};
    bool _labelShown = true;
    float _labelNear = 1;
    float _labelFade = 1;  // the wall's own fade-out
    int _panelIndex = 0;
    std::function<void(BodyPanelRenderer&)> _destroyAction;
};

// One panel slot: its material (showing the render texture), the texture, the camera filming
// the slot's silhouette, and the silhouette's marker. A component on the slot's node.
class BodyPanelSet : public engine::Component {
public:
    std::shared_ptr<const engine::Material> material;
    std::shared_ptr<const engine::RenderTexture> renderTexture;
    engine::Ref<engine::Camera> camera;
    engine::Ref<InvisibleMarker> invisibleMarker;

    // The slot's own material, shared by the panel built on it.
    const std::shared_ptr<engine::Material>& Material() const { return _material; }
    const std::shared_ptr<const engine::RenderTexture>& RenderTexture() const { return renderTexture; }
    engine::Camera* Camera() const { return camera.Get(); }
    InvisibleMarker* GetInvisibleMarker() const { return invisibleMarker.Get(); }

protected:
    void Awake() override;

private:
    std::shared_ptr<engine::Material> _material;
};

class BodyPanelPool : public engine::Component {
public:
    std::vector<engine::Ref<BodyPanelSet>> bodyPanelSets;
    const std::vector<engine::Ref<BodyPanelSet>>& BodyPanelSets() const { return bodyPanelSets; }

protected:
    void Start() override;
};

// The gate at the start of the panel run; tells the course when it is reached.
class BodyPanelStart : public engine::Component {
public:
    engine::Task<> OnBodyPanelArrived();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override { _uts.TrySetCanceled(); }

private:
    engine::CompletionSource<> _uts;
    engine::Ref<engine::Component> _trigger;
};

}  // namespace poseway
