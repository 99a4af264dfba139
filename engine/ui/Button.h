#pragma once
// A button on the overlay: a click (press and release over it, without a
// drag) publishes OnClick while it is interactable. Tints its target graphic
// while pressed or not interactable. Needs a raycast target graphic on its
// node or below to be hit. Not a toggle or a selection system.
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

#include <glm/glm.hpp>

namespace engine {

class Button : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    // The graphic to tint; the node's own graphic when not set.
    Ref<Graphic> targetGraphic;
    glm::vec4 normalColor{1};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    rx::Observable<rx::Unit> OnClick() const { return _onClick.AsObservable(); }

    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    void SetInteractable(bool value) { interactable = value; }
    bool IsPressed() const { return _pressed; }
    glm::vec4 GetCurrentTint() const;
    Graphic* GetTargetGraphic() const { return targetGraphic.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

protected:
    void Awake() override { BindTarget(); }
    void Start() override { BindTarget(); }
    void OnDisable() override { _pressed = false; }

private:
    void BindTarget();

    rx::Subject<rx::Unit> _onClick;
    bool _pressed = false;
};

}  // namespace engine
