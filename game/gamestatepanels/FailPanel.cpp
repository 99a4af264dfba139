/*
 * Drives a panel's entrance from its enable and disable calls, and passes the retry button's
 * clicks on as a stream. Awake turns the designed positions into start positions 700 units away;
 * OnEnable puts the parts there and tweens them back. OnDisable kills the moves, and the next
 * OnEnable starts again from the stored positions, so a half-finished entrance leaves no drift.
 */
#include "game/gamestatepanels/FailPanel.h"

#include "engine/scene/SceneStreams.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Screen.h"

namespace poseway {

namespace {

// Moves a rectangle's anchored y by `by`, relative to where it stands when the move starts.
engine::Tweener<float> TweenAnchoredYBy(engine::TweenRunner& tweens, engine::RectTransform& rect, float by,
                                        float duration) {
    // The handle lets the move's callbacks pass quietly if the rectangle is gone. The node is set
    // as the target so that OnDisable can find the move.
    engine::Ref<engine::RectTransform> ref(rect);
    return tweens
        .To<float>([ref] { return ref ? ref->anchoredPosition.y : 0.0f; },
                   [ref](const float& y) {
                       if (auto* r = ref.Get()) r->anchoredPosition.y = y;
                   },
                   by, duration)
        .SetRelative()
        .SetTarget(rect.GetNode())
        .SetLink(rect.GetNode());
}

}  // namespace

void FailPanel::Awake() {
    // The designed layout is read once.
    if (auto* button = retryButton.Get())
        _retryButtonTransform = engine::Ref<engine::RectTransform>(button->GetComponent<engine::RectTransform>());
    // Designed at y 100, the button starts at -600, and the move of +700 brings it back to 100.
    if (auto* r = _retryButtonTransform.Get())
        _retryButtonOnEnablePosition = r->anchoredPosition + glm::vec2(0, -kEntranceOffset);
    if (auto* t = failText.Get()) _failTextOnEnablePosition = t->anchoredPosition + glm::vec2(0, kEntranceOffset);
}

void FailPanel::Start() {
    // Subscribed here and not in OnEnable, where each showing would add another notice per click.
    if (auto* button = retryButton.Get())
        engine::AddTo(button->OnClick().Subscribe([this](const engine::rx::Unit& u) { _clickRetryButton.OnNext(u); }),
                      *this);
}

void FailPanel::OnEnable() {
    auto& tweens = GetWorld().AttachModule<engine::TweenRunner>();
    if (auto* r = _retryButtonTransform.Get()) {
        r->anchoredPosition = _retryButtonOnEnablePosition;
        TweenAnchoredYBy(tweens, *r, kEntranceOffset, 0.5f).SetDelay(2.0f);
    }
    if (auto* image = background.Get()) {
        engine::Ref<engine::Image> ref(image);
        tweens
            .To<glm::vec4>([ref] { return ref ? ref->color : glm::vec4(0); },
                           [ref](const glm::vec4& c) {
                               if (auto* i = ref.Get()) i->color = c;
                           },
                           glm::vec4(0, 0, 0, 0.5f), 1.0f)
            .From(glm::vec4(0))
            .SetTarget(*image)
            .SetLink(*image);
    }
    if (auto* t = failText.Get()) {
        t->anchoredPosition = _failTextOnEnablePosition;
        // Measured only once the text is at its start, since the result depends on where its
        // corners are. With a start at 900 and a rise of 150, it begins at 1050 and falls 850 to
        // 200.
        float rise = FailTextRiseToClearTheTop(*t);
        t->anchoredPosition.y += rise;
        TweenAnchoredYBy(tweens, *t, -(kEntranceOffset + rise), 1.0f).SetDelay(1.0f).SetEase(engine::Ease::OutBounce);
    }
}

float FailPanel::FailTextRiseToClearTheTop(engine::RectTransform& text) const {
    auto* screen = GetWorld().GetModule<engine::Screen>();
    float height = text.GetRect().GetSize().y;
    if (!screen || height <= 0) return 0;
    auto corners = text.GetWorldCorners();
    // A text 100 units high that covers 150 pixels gives 1.5; with its bottom edge 300 pixels
    // below the screen's top it must rise 200 units.
    float pixelsPerUnit = (corners[1].y - corners[0].y) / height;
    float below = static_cast<float>(screen->GetHeight()) - corners[0].y;
    return below > 0 && pixelsPerUnit > 0 ? below / pixelsPerUnit : 0;
}

void FailPanel::OnDisable() {
    // Only the two moves stop; the background fade runs on.
    auto* tweens = GetWorld().GetModule<engine::TweenRunner>();
    if (!tweens) return;
    if (auto* r = _retryButtonTransform.Get()) tweens->KillByTarget(r->GetNode());
    if (auto* t = failText.Get()) tweens->KillByTarget(t->GetNode());
}

}  // namespace poseway
