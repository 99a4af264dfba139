/*
 * Flattens the canvases into one list in draw order. Collect picks the enabled outermost canvases
 * and sorts them, then Visit recurses through each, passing frame, alpha and blocking by value so
 * that siblings do not affect each other.
 */
#include "engine/ui/OverlayWalk.h"

#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine {

namespace {

bool HasCanvasAbove(const Node& node) {
    for (const Node* n = node.GetParent(); n; n = n->GetParent())
        if (auto* c = n->GetComponent<Canvas>(); c && c->IsEnabled()) return true;
    return false;
}

// Groups are folded in before the node's own graphics are added, so a group covers its own node
// too: 0.5 inside 0.5 gives 0.25. One group with blocksRaycasts off clears the flag for its
// subtree.
void Visit(const Node& node, const RectFrame& frame, float alpha, bool blocks, std::vector<OverlayItem>& out) {
    for (auto* g : node.GetComponents<CanvasGroup>()) {
        if (!g->IsEnabled()) continue;
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
    }
    for (auto* g : node.GetComponents<Graphic>())
        if (g->IsEnabled()) out.push_back({g, frame, alpha, blocks});
    for (auto& child : node.GetChildren())
        if (child->IsActiveSelf()) Visit(*child, RectTransform::ComputeChildFrame(frame, *child), alpha, blocks, out);
}

}  // namespace

void OverlayWalk::Collect(World& world, std::vector<OverlayItem>& out) {
    out.clear();
    std::vector<Canvas*> roots;
    for (auto* c : world.FindComponents<Canvas>(false))
        if (c->IsEnabled() && !HasCanvasAbove(c->GetNode())) roots.push_back(c);
    // Stable, so canvases with equal sortOrder keep the order FindComponents returned.
    std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (auto* c : roots) Visit(c->GetNode(), c->GetFrame(), 1, true, out);
}

}  // namespace engine
