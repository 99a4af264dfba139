/*
 * Climbs from a node to its root and answers false once an enabled group on the way is not
 * interactable; with no groups it answers true.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/scene/Node.h"

namespace engine {

bool CanvasGroup::IsInteractableAt(const Node& node) {
    bool interactable = true;
    for (const Node* n = &node; n && interactable; n = n->GetParent())
        n->ForEachComponent<CanvasGroup>([&](CanvasGroup* g) {
            if (g->IsEnabled() && !g->interactable) interactable = false;
        });
    return interactable;
}

}  // namespace engine
