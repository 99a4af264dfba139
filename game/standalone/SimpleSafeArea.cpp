/*
 * Compares the screen size with the one kept from earlier and, on a change, turns the safe area
 * from pixels into anchors, which are fractions of the screen.
 */
#include "game/standalone/SimpleSafeArea.h"

#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

namespace poseway {

engine::Rect SimpleSafeArea::GetSafeArea(engine::World& world) {
    if (auto* screen = world.GetModule<engine::Screen>()) return screen->GetSafeArea();
    return engine::Rect();
}

bool SimpleSafeArea::CgeckUpdateScreenSize() {
    auto* screen = GetWorld().GetModule<engine::Screen>();
    if (!screen) return false;
    if (screen->GetWidth() == pre_w && screen->GetHeight() == pre_h) return false;
    pre_w = screen->GetWidth();
    pre_h = screen->GetHeight();
    return true;
}

void SimpleSafeArea::Update() {
    // The size check runs first because it also stores the new size; the zero tests then keep the
    // divisions below from dividing by nothing.
    if (!CgeckUpdateScreenSize() || pre_w <= 0 || pre_h <= 0) return;
    engine::Rect area = GetSafeArea(GetWorld());
    auto* rect = GetComponent<engine::RectTransform>();
    if (!rect) {
        // A node without a rectangle fills its parent; keep that while taking the anchors.
        rect = &GetNode().AddComponent<engine::RectTransform>();
        rect->sizeDelta = glm::vec2(0);
    }
    const float w = static_cast<float>(pre_w), h = static_cast<float>(pre_h);
    // On a 1000x2000 screen with a safe area at y 100 and 1800 high, the y anchors become 0.05 and
    // 0.95.
    rect->anchorMin = glm::vec2(area.x / w, area.y / h);
    rect->anchorMax = glm::vec2((area.x + area.width) / w, (area.y + area.height) / h);
}

}  // namespace poseway
