/*
 * Animates one word from a single clock: Play stores the look and the starting point and resets
 * the elapsed time, and Update advances it. Apply works out scale, height and opacity from the
 * elapsed fraction alone, so each call sets the whole pose and Play can show the first one itself.
 */
#include "game/machines/ui/PopWord.h"

#include "engine/scene/World.h"
#include "engine/tween/Ease.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace poseway {

namespace {
// Fractions of the word's life: swelling, settling, and the start of the fade.
constexpr float kSwell = 0.14f;
constexpr float kSettle = 0.3f;
constexpr float kFade = 0.65f;
}  // namespace

void PopWord::Awake() {
    // Taken once, because Apply overwrites the shadow's alpha; fading from the current value would
    // compound.
    if (auto* s = shadow.Get()) _shadowAlpha = s->color.w;
}

void PopWord::Play(const glm::vec2& anchoredPosition, const Look& look) {
    _look = look;
    _start = anchoredPosition;
    _elapsed = 0;
    if (auto* t = text.Get()) t->SetText(look.word);
    if (auto* s = shadow.Get()) s->SetText(look.word);
    Apply();
}

void PopWord::Update() {
    if (!IsPlaying()) return;
    _elapsed = std::min(_elapsed + GetWorld().GetTime().GetDeltaTime(), _look.seconds);
    Apply();
}

void PopWord::Apply() {
    // A life of zero counts as finished, which also avoids the division.
    float u = _look.seconds > 0 ? _elapsed / _look.seconds : 1;
    // At u = 0.07 the swell is half done: OutQuad of 0.5 is 0.75, so the scale is 0.6 + 0.6 * 0.75
    // = 1.05.
    float swell = u < kSwell ? 0.6f + 0.6f * engine::EvaluateEase(engine::Ease::OutQuad, u / kSwell)
                  : u < kSettle
                      ? 1.2f - 0.2f * engine::EvaluateEase(engine::Ease::InOutSine, (u - kSwell) / (kSettle - kSwell))
                      : 1.0f;
    float alpha = u < kFade ? 1 : 1 - engine::EvaluateEase(engine::Ease::InQuad, (u - kFade) / (1 - kFade));
    if (!IsPlaying()) alpha = 0;
    GetNode().SetLocalScale(glm::vec3(swell * _look.scale));
    if (auto* rect = GetComponent<engine::RectTransform>())
        rect->anchoredPosition = _start + glm::vec2(0, _look.rise * engine::EvaluateEase(engine::Ease::OutCubic, u));
    if (auto* t = text.Get()) t->color = glm::vec4(glm::vec3(_look.color), _look.color.w * alpha);
    if (auto* s = shadow.Get()) s->color.w = _shadowAlpha * alpha;
}

}  // namespace poseway
