/*
 * Walks from the node up to the root, stopping at the first enabled group that forbids
 * interaction.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/Node.h"

namespace engine {

bool CanvasGroup::IsInteractableAt(const Node& node) {
    for (const Node* n = &node; n; n = n->GetParent())
        for (auto* g : n->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->interactable) return false;
    return true;
}

}  // namespace engine
