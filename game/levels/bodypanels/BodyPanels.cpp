/*
 * Gives a wall its hole, label and panel material, fades it out when it meets a fade-out volume,
 * and reports the start gate's first such contact. The level calls a wall's Initialize after Awake
 * has drawn the hole ratio; Start then ties the outline, trigger and colour subscriptions to the
 * node's bag, so they end with the node. Label opacity is shared state: the level's walls-ahead
 * rule and the wall's own fade both feed it through ApplyLabel. Slots hold the materials and
 * cameras behind the walls.
 */
#include "game/levels/bodypanels/BodyPanels.h"

#include "game/levels/TriggerEvents.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/SceneStreams.h"
#include "engine/scene/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace poseway {

int BodyPanelShaderParameter::Alpha() {
    static const int id = engine::Material::PropertyToID("_Alpha");
    return id;
}
int BodyPanelShaderParameter::Outline() {
    static const int id = engine::Material::PropertyToID("_Outline");
    return id;
}
int BodyPanelShaderParameter::ColorOk() {
    static const int id = engine::Material::PropertyToID("_ColorOK");
    return id;
}

void BodyPanelRenderer::Awake() {
    _trigger = GetNode().GetComponent<engine::Collider>();
    if (auto* label = text.Get()) _labelColor = label->GetColor();
    // One draw decides both the hole's x and, through the marker, the silhouette's pose, so that
    // the two match.
    _holeHorizontalRatio = GetWorld().GetRandom().Range(0.0f, 1.0f);
}

void BodyPanelRenderer::Initialize(std::shared_ptr<engine::Material> quadPanelMaterial, int index,
                                   const glm::vec3& localPosition, const LevelHorizontalInfo& levelHorizontal,
                                   std::function<void(BodyPanelRenderer&)> destroyAction) {
    if (auto* quad = quadRenderer.Get()) quad->SetSharedMaterial(std::move(quadPanelMaterial));
    GetNode().SetLocalPosition(localPosition);
    _panelIndex = index;
    _levelHorizontal = levelHorizontal;
    // Index 0 reads 100 coins, index 2 reads 300.
    if (auto* label = text.Get()) label->SetText(fmt::format("+ {0} coin", index * 100 + 100));
    if (auto* hole = correctPosePosition.Get()) {
        // Read after the wall has been placed, because the hole is moved in world space and keeps
        // its y and z from here.
        glm::vec3 p = hole->GetPosition();
        p.x = _levelHorizontal.LerpX(_holeHorizontalRatio);
        hole->SetPosition(p);
    }
    _destroyAction = std::move(destroyAction);
}

void BodyPanelRenderer::OnDestroy() {
    if (auto action = std::move(_destroyAction)) action(*this);
}

bool BodyPanelRenderer::IsInCorrectPosition(const glm::vec3& position) const {
    // The same strict test the level uses for the colour, so colour and judgement agree for the
    // same position.
    return std::abs(position.x - correctPosePosition->GetPosition().x) < _levelHorizontal.ThresholdX();
}

void BodyPanelRenderer::SetLabelShown(bool shown, float near) {
    _labelShown = shown;
    _labelNear = std::clamp(near, 0.0f, 1.0f);
    ApplyLabel();
}

float BodyPanelRenderer::GetLabelAlpha() const {
    // The factors multiply, so a single zero hides the label: a base alpha of 1, half near and
    // half faded, gives 0.25.
    return _labelColor.w * (_labelShown ? _labelNear : 0.0f) * _labelFade;
}

void BodyPanelRenderer::ApplyLabel() {
    if (auto* label = text.Get()) label->SetColor(glm::vec4(glm::vec3(_labelColor), GetLabelAlpha()));
}

void BodyPanelRenderer::SetMaterialInt(int id, int value) {
    if (auto* quad = quadRenderer.Get()) quad->GetMaterial().SetInt(id, value);
}

void BodyPanelRenderer::SetMaterialFloat(int id, float value) {
    if (auto* quad = quadRenderer.Get()) quad->GetMaterial().SetFloat(id, value);
}

void BodyPanelRenderer::Start() {
    auto& node = GetNode();
    // The outline: sampled twice a second, switched on once when the panel comes near.
    auto outline = std::make_shared<engine::rx::Subscription>();
    *outline = engine::ThrottleFirst(engine::EveryUpdate(GetWorld()), GetWorld(), 0.5)
                   .Subscribe([this, outline](const engine::rx::Unit&) {
                       // World z, not distance to the player. Sampling every half second at a
                       // scroll speed of 5 can let the wall go about 2.5 units past the mark
                       // before it is noticed.
                       if (GetNode().GetPosition().z >= 40) return;
                       SetMaterialInt(BodyPanelShaderParameter::Outline(), 1);
                       // The player may stand right already: show that, not a dark rim until the next change.
                       SetMaterialInt(BodyPanelShaderParameter::ColorOk(), _colorOkEnabled.Value() ? 1 : 0);
                       outline->Dispose();
                   });
    // Ends the sampling for a wall destroyed before it comes near.
    node.GetBag().Add(engine::rx::Subscription([outline] { outline->Dispose(); }));
    if (auto* trigger = _trigger.Get())
        OnTriggerEnterAsObservable(*trigger)
            .Subscribe([this](engine::Node* const& other) {
                if (other && FindTag<IFadeOutTrigger>(*other)) FadeOut(GetDestroyToken()).Forget();
            })
            .AddTo(node.GetBag());
    _colorOkEnabled
        .Subscribe([this](const bool& ok) { SetMaterialInt(BodyPanelShaderParameter::ColorOk(), ok ? 1 : 0); })
        .AddTo(node.GetBag());
}

engine::Task<> BodyPanelRenderer::FadeOut(engine::CancellationToken token) {
    float elapsed = 0;
    auto& world = GetWorld();
    while (elapsed < 1.0f) {
        // With frames of 0.25 s the alpha runs 1, 0.75, 0.5, 0.25, and then the wall is destroyed,
        // which leads to OnDestroy and takes it off the level's list.
        float a = std::clamp(1 - elapsed, 0.0f, 1.0f);
        SetMaterialFloat(BodyPanelShaderParameter::Alpha(), a);
        _labelFade = a;
        ApplyLabel();
        elapsed += world.GetTime().GetDeltaTime();
        co_await world.GetTasks().NextFrame(engine::FramePhase::Update, token);
    }
    world.Destroy(GetNode());
}

void BodyPanelSet::Awake() {
    // The slot's own copy: the asset may serve several slots, each showing its own texture.
    _material = material ? std::make_shared<engine::Material>(*material) : std::make_shared<engine::Material>();
    if (renderTexture) _material->SetTexture("_MainTex", renderTexture);
}

void BodyPanelPool::Start() {
    for (auto& ref : bodyPanelSets) {
        auto* set = ref.Get();
        if (!set) continue;
        if (set->Material()) set->Material()->SetInt(BodyPanelShaderParameter::Outline(), 0);
        // The camera films into the texture that the slot's material shows, which is how the
        // silhouette reaches the wall.
        if (auto* cam = set->Camera()) cam->SetTargetTexture(set->RenderTexture());
    }
}

void BodyPanelStart::Awake() { _trigger = GetNode().GetComponent<engine::Collider>(); }

void BodyPanelStart::Start() {
    auto* trigger = _trigger.Get();
    if (!trigger) return;
    auto sub = std::make_shared<engine::rx::Subscription>();
    *sub = OnTriggerEnterAsObservable(*trigger).Subscribe([this, sub](engine::Node* const& other) {
        if (!other || !FindTag<IFadeOutTrigger>(*other)) return;
        _uts.TrySetResult();
        sub->Dispose();
    });
    GetNode().GetBag().Add(engine::rx::Subscription([sub] { sub->Dispose(); }));
}

// Completes at once if the gate was already reached; destroying the gate first cancels the wait.
engine::Task<> BodyPanelStart::OnBodyPanelArrived() { co_await _uts; }

}  // namespace poseway
