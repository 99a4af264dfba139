/*
 * Computes layout on demand: ComputeFrame recurses up to the root, and ComputeChildFrame places
 * each node in its parent's frame on the way back. Nothing is cached, so each GetFrame call costs
 * a walk over the ancestors; a walk from the top can pass frames to ComputeChildFrame directly.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace engine {

namespace {
// Without a Screen module the rectangle stays empty, with size 0.
RectFrame ScreenFrame(const Node& node) {
    RectFrame f;
    if (auto* screen = node.GetWorld().GetModule<Screen>())
        f.rect = Rect(0, 0, float(screen->GetWidth()), float(screen->GetHeight()));
    return f;
}
}  // namespace

RectFrame RectTransform::ComputeFrame(const Node& node) {
    const Node* parent = node.GetParent();
    if (!parent) return ScreenFrame(node);
    RectFrame p = ComputeFrame(*parent);
    // Only the outermost canvas drives layout; a nested one is a plain rectangle.
    if (!p.inCanvas)
        if (auto* canvas = node.GetComponent<Canvas>(); canvas && canvas->IsEnabled()) return canvas->GetFrame();
    return ComputeChildFrame(p, node);
}

RectFrame RectTransform::ComputeChildFrame(const RectFrame& parent, const Node& child) {
    glm::vec2 anchorMin(0), anchorMax(1), pivot(0.5f), anchored(0), sizeDelta(0);
    if (auto* rt = child.GetComponent<RectTransform>()) {
        anchorMin = rt->anchorMin;
        anchorMax = rt->anchorMax;
        pivot = rt->pivot;
        anchored = rt->anchoredPosition;
        sizeDelta = rt->sizeDelta;
    }
    glm::vec2 pmin = parent.rect.GetMin(), psize = parent.rect.GetSize();
    glm::vec2 amin = pmin + anchorMin * psize;
    glm::vec2 amax = pmin + anchorMax * psize;
    // With a parent 200 wide, anchors 0.25 and 0.75 and sizeDelta 10, the width is 150 - 50 + 10 =
    // 110. Equal anchors span 0, so sizeDelta is then the size itself.
    glm::vec2 size = amax - amin + sizeDelta;
    glm::vec2 pivotPos = glm::mix(amin, amax, pivot) + anchored + glm::vec2(child.GetLocalPosition());

    RectFrame f;
    f.origin = parent.ToScreen(pivotPos);
    f.scale = parent.scale * glm::vec2(child.GetLocalScale());
    // Puts the pivot at local 0: width 110 and pivot 0.5 run from -55 to 55.
    f.rect = Rect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
    f.canvasScale = parent.canvasScale;
    f.inCanvas = parent.inCanvas;
    return f;
}

std::array<glm::vec2, 4> RectTransform::GetWorldCorners() const {
    RectFrame f = GetFrame();
    glm::vec2 mn = f.rect.GetMin(), mx = f.rect.GetMax();
    return {f.ToScreen(mn), f.ToScreen({mn.x, mx.y}), f.ToScreen(mx), f.ToScreen({mx.x, mn.y})};
}

Rect RectTransform::GetRect() const { return GetFrame().rect; }

bool RectTransform::ScreenPointToLocalPoint(const glm::vec2& screen, glm::vec2& local) const {
    RectFrame f = GetFrame();
    // A zero scale cannot be inverted; local is left untouched.
    if (f.scale.x == 0 || f.scale.y == 0) return false;
    local = (screen - f.origin) / f.scale;
    return true;
}

}  // namespace engine
