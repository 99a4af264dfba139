/*
 * Turns pointer calls into a pressed flag and a click event, and registers the button as its
 * graphic's tint source. The tint is worked out from the current state on each call.
 */
#include "engine/ui/Button.h"

#include "engine/ui/CanvasGroup.h"

namespace engine {

bool Button::IsInteractable() const { return interactable && CanvasGroup::IsInteractableAt(GetNode()); }

glm::vec4 Button::GetCurrentTint() const {
    if (!IsInteractable()) return disabledColor;
    return _pressed ? pressedColor : normalColor;
}

// Passing null falls back to the node's own graphic through BindTarget.
void Button::SetTargetGraphic(Graphic* graphic) {
    if (auto* old = targetGraphic.Get()) old->SetTintSource(nullptr);
    targetGraphic = Ref<Graphic>(graphic);
    BindTarget();
}

void Button::BindTarget() {
    // Components may arrive after the button, so this runs again at Start.
    if (!targetGraphic) targetGraphic = Ref<Graphic>(GetComponent<Graphic>());
    if (auto* g = targetGraphic.Get()) g->SetTintSource(this);
}

void Button::OnPointerDown(const PointerEventData&) { _pressed = true; }

void Button::OnPointerUp(const PointerEventData&) { _pressed = false; }

void Button::OnPointerClick(const PointerEventData&) {
    // Checked at release, so a button turned off during the press publishes nothing.
    if (IsInteractable()) _onClick.OnNext(rx::Unit{});
}

}  // namespace engine
