/*
 * Flattens the enabled canvases into a list of graphics in draw order, each with its frame, alpha
 * and raycast blocking. Root canvases are put in sortOrder, then each subtree is walked parent
 * first, handing its settings down by value so that siblings do not affect each other.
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

void Visit(const Node& node, const RectFrame& frame, float alpha, bool blocks, std::vector<OverlayItem>& out) {
    // Groups are read before graphics, so a group also covers graphics on its own node. Alpha 0.5
    // inside 0.5 gives 0.25.
    node.ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
        if (!g->IsEnabled()) return;
        alpha *= g->alpha;
        blocks = blocks && g->blocksRaycasts;
    });
    node.ForEachComponent<Graphic>([&](Graphic* g) {
        if (g->IsEnabled()) out.push_back({g, frame, alpha, blocks});
    });
    for (auto& child : node.GetChildren())
        if (child->IsActiveSelf()) Visit(*child, RectTransform::ComputeChildFrame(frame, *child), alpha, blocks, out);
}

}  // namespace

void OverlayWalk::Collect(World& world, std::vector<OverlayItem>& out) {
    out.clear();
    _roots.clear();
    // Each canvas goes after those of a lower or equal sortOrder, so that ties stay in scene order;
    // unlike stable_sort this needs no buffer of its own.
    auto before = [](int order, const Canvas* c) { return order < c->sortOrder; };
    for (auto& ref : world.AttachModule<CanvasList>().Get()) {
        Canvas* c = ref.Get();
        // A canvas below another enabled one is reached by that one's walk, so listing it here
        // would draw it twice; its own sortOrder has no effect.
        if (!c || !c->IsEnabled() || !c->GetNode().IsActiveInHierarchy() || HasCanvasAbove(c->GetNode())) continue;
        // Orders 0, 5, 0 for A, B, C come out as A, C, B.
        _roots.insert(std::upper_bound(_roots.begin(), _roots.end(), c->sortOrder, before), c);
    }
    for (auto* c : _roots) Visit(c->GetNode(), c->GetFrame(), 1, true, out);
}

}  // namespace engine
