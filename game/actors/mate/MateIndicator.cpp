#include "game/actors/mate/MateIndicator.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

namespace poseway {

int MateIndicator::ColorId() {
    static const int id = engine::Material::PropertyToID("_Color");
    return id;
}

void MateIndicator::Awake() {
    _indicator = GetComponent<engine::MeshRenderer>();
    if (auto* renderer = _indicator.Get()) {
        _material = &renderer->GetMaterial();
        _initialColor = _material->GetColor(ColorId());
    }
}

void MateIndicator::Start() {
    if (_material) _material->SetColor(ColorId(), {glm::vec3(_initialColor), 0});
}

void MateIndicator::Initialize() {
    // Only changes count: a fresh mate stays dark until the player's ratio next changes.
    isCorrectPose.SkipLatestValueOnSubscribe().Subscribe([this](const bool& v) { Fade(v); }).AddTo(GetBag());
}

void MateIndicator::Fade(bool visible) {
    if (!_material) return;
    auto& tweens = GetWorld().AttachModule<engine::TweenRunner>();
    tweens.KillByTarget(_material);
    glm::vec3 rgb(_initialColor);
    engine::Material* material = _material;
    // A reversal starts again from the fixed far end, not from the alpha reached.
    tweens
        .Value<glm::vec4>({rgb, visible ? 0.0f : 1.0f}, {rgb, visible ? 1.0f : 0.0f},
                          visible ? kFadeInSeconds : kFadeOutSeconds,
                          [material](const glm::vec4& c) { material->SetColor(ColorId(), c); })
        .SetTarget(_material)
        .SetLink(*this);
}

void MateIndicator::Deactivate() {
    isCorrectPose.Complete();
    if (auto* renderer = _indicator.Get()) renderer->SetEnabled(false);
}

}  // namespace poseway
