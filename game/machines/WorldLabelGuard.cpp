/*
 * Projects each enabled 3D label to a screen rectangle and switches off those that overlap
 * something visible on the overlay. Start hooks Judge to the camera brain's update, so labels are
 * measured with the camera already placed. Judge first enables what it had switched off, because
 * the list it walks holds enabled labels only; then it gathers the overlay's rectangles and tests
 * each label against them.
 */
#include "game/machines/WorldLabelGuard.h"

#include "game/machines/MainCamera.h"

#include "engine/camera_rig/CameraBrain.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace poseway {

namespace {
// Of the font size: half a letter's width in bold, half a line's height.
constexpr float kHalfLetter = 0.34f;
constexpr float kHalfLine = 0.6f;
// Of the label's height, added all round: the letters' widths are judged, not measured.
constexpr float kPadding = 0.25f;

bool Meets(const engine::Rect& a, const engine::Rect& b) {
    // The comparisons are strict, so rectangles that only share an edge do not meet: x 0 with
    // width 10 against x 10 fails at 10 < 10.
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}
}  // namespace

bool WorldLabelGuard::LabelOnScreen(const engine::TextMesh& label, const engine::Camera& camera, glm::vec2 screen,
                                    engine::Rect& out) {
    size_t lines = 1, letters = 0, longest = 0;
    for (char c : label.text) {
        if (c == '\n') {
            ++lines;
            letters = 0;
        } else {
            longest = std::max(longest, ++letters);
        }
    }
    // These are half extents around the node's origin. Text of two lines, the longest of 3
    // letters, at font size 10 gives w = 0.34 * 10 * 3 = 10.2 and h = 0.6 * 10 * 2 = 12.
    float w = kHalfLetter * label.fontSize * static_cast<float>(longest);
    float h = kHalfLine * label.fontSize * static_cast<float>(lines);
    const engine::Node& node = label.GetNode();
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (float x : {-w, w})
        for (float y : {-h, h}) {
            glm::vec3 s = camera.WorldToScreenPoint(node.TransformPoint({x, y, 0}), screen);
            // One corner level with or behind the camera is enough to give up, since its
            // projection would not bound the label.
            if (s.z <= 0) return false;
            lo = glm::min(lo, glm::vec2(s));
            hi = glm::max(hi, glm::vec2(s));
        }
    float pad = (hi.y - lo.y) * kPadding;
    out = engine::Rect::FromMinMax(lo - pad, hi + pad);
    return true;
}

void WorldLabelGuard::Start() {
    _labels = &GetWorld().AttachModule<engine::TextMeshList>();
    if (auto* brain = GetWorld().FindComponent<engine::CameraBrain>(false))
        brain->OnUpdated().Subscribe([this](const engine::rx::Unit&) { Judge(); }).AddTo(GetBag());
}

void WorldLabelGuard::Judge() {
    // Those switched off last frame are judged afresh.
    for (auto& ref : _switchedOff)
        if (auto* label = ref.Get()) label->SetEnabled(true);
    _switchedOff.clear();
    auto* camera = _camera.Get(GetWorld());
    auto* screen = GetWorld().GetModule<engine::Screen>();
    if (!camera || !screen) return;
    _walk.Collect(GetWorld(), _items);
    _covers.clear();
    for (auto& item : _items) {
        // The three opacities multiply: 0.5 * 0.2 * 0.2 = 0.02 counts as not drawn.
        if (item.graphic->color.w * item.graphic->GetTint().w * item.alpha <= 0.02f) continue;
        if (auto* t = dynamic_cast<engine::Text*>(item.graphic); t && t->GetText().empty()) continue;
        _covers.push_back(item.frame.GetScreenRect());
    }
    glm::vec2 size(screen->GetWidth(), screen->GetHeight());
    for (auto* label : _labels->Get()) {
        if (label->text.empty() || label->color.w <= 0) continue;
        engine::Rect rect;
        if (!LabelOnScreen(*label, *camera, size, rect)) continue;
        if (std::none_of(_covers.begin(), _covers.end(), [&](const engine::Rect& c) { return Meets(rect, c); }))
            continue;
        _switchedOff.emplace_back(label);
    }
    // Off after the walk: switching one off takes it out of the list.
    for (auto& ref : _switchedOff) ref.Get()->SetEnabled(false);
}

}  // namespace poseway
