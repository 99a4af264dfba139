/*
 * Converts pointer drags into positions relative to the touch area and passes them to the input
 * director. The three drag handlers meet in DragCommon, which refreshes the stored corners if the
 * screen version has moved on, then normalises the hit point. Start takes the first measurement
 * and lets cycle messages switch the area on and off.
 */
#include "game/inputpanels/TouchPanel.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneStreams.h"
#include "engine/ui/Screen.h"

#include <algorithm>

namespace poseway {

void TouchPanel::Start() {
    if (!raycastTarget) {
        engine::Log::Warning("TouchPanel on {0} has no raycastTarget", GetNode().GetName());
        return;
    }
    if (_gameStateDirector) {
        engine::Ref<engine::RectTransform> target = raycastTarget;
        engine::AddTo(_gameStateDirector->OnChangeCycle().Subscribe([target](const CycleMessagePtr& message) {
            // Any cycle other than Run turns the area off, so a message is needed to turn it on
            // again.
            if (auto* t = target.Get()) t->GetNode().SetActive(message->Type() == CycleMessageType::Run);
        }),
                      GetNode());
    }
    Measure();
}

void TouchPanel::Measure() {
    auto corners = raycastTarget->GetWorldCorners();
    // Corners 0 and 2 are diagonal opposites, which is enough to describe an upright rectangle.
    _leftBottom = corners[0];
    _rightTop = corners[2];
    if (auto* screen = GetWorld().GetModule<engine::Screen>()) _screenVersion = screen->GetVersion();
}

void TouchPanel::MeasureIfScreenChanged() {
    auto* screen = GetWorld().GetModule<engine::Screen>();
    if (raycastTarget && screen && screen->GetVersion() != _screenVersion) Measure();
}

glm::vec2 TouchPanel::CalcNormalizedPosition(const glm::vec2& screenPosition) const {
    glm::vec2 extent = _rightTop - _leftBottom;
    glm::vec2 n(0);
    // With an area from x = 100 to 500, a point at 200 gives 0.25 and one at 600 is clamped to 1.
    // An axis without extent stays 0, which avoids a division by zero.
    for (int i = 0; i < 2; ++i)
        if (extent[i] > 0) n[i] = std::clamp((screenPosition[i] - _leftBottom[i]) / extent[i], 0.0f, 1.0f);
    return n;
}

void TouchPanel::DragCommon(const engine::PointerEventData& eventData, bool isBegin) {
    const engine::RaycastResult& hit = eventData.GetCurrentRaycast();
    if (!hit.IsValid() || !_inputDirector) return;
    // A resize or a rotation moves the area's corners.
    MeasureIfScreenChanged();
    _inputDirector->DragScreen(ScreenDragInfo(CalcNormalizedPosition(hit.GetScreenPosition()), isBegin));
}

}  // namespace poseway
