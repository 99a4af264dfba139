#pragma once
// The touch area of the run: turns every drag on it into a sample normalised
// to the area and hands it to the input director. The area's node is active
// only while the run is on, so no samples come at any other time. The area is
// measured at start and again whenever the screen's size has changed.
#include "game/directors/IGameStateDirector.h"
#include "game/directors/InputDirector.h"

#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

#include <glm/glm.hpp>

#include <cstdint>

namespace poseway {

class TouchPanel : public engine::Component,
                   public engine::IBeginDragHandler,
                   public engine::IDragHandler,
                   public engine::IEndDragHandler {
public:
    // The area that catches the pointer (a raycast target on or below this node).
    engine::Ref<engine::RectTransform> raycastTarget;

    void Construct(IGameStateDirector& gameStateDirector, IInputDirector& inputDirector) {
        _gameStateDirector = &gameStateDirector;
        _inputDirector = &inputDirector;
    }

    void OnBeginDrag(const engine::PointerEventData& eventData) override { DragCommon(eventData, true); }
    void OnDrag(const engine::PointerEventData& eventData) override { DragCommon(eventData, false); }
    // The lift is an ordinary sample; nothing marks the end of a drag.
    void OnEndDrag(const engine::PointerEventData& eventData) override { DragCommon(eventData, false); }

    // A screen point (pixels) within the area as last measured, each component clamped to [0, 1].
    glm::vec2 CalcNormalizedPosition(const glm::vec2& screenPosition) const;

protected:
    void Start() override;

private:
    void DragCommon(const engine::PointerEventData& eventData, bool isBegin);
    void Measure();
    void MeasureIfScreenChanged();

    IGameStateDirector* _gameStateDirector = nullptr;
    IInputDirector* _inputDirector = nullptr;
    glm::vec2 _leftBottom{0};
    glm::vec2 _rightTop{0};
    uint64_t _screenVersion = 0;
};

}  // namespace poseway
