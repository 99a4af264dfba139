#pragma once
// Settings for a whole overlay subtree: alpha multiplies down the subtree,
// interactable false turns its buttons off, blocksRaycasts false lets the
// pointer through to what lies below. A disabled group has no effect.
#include "engine/scene/Component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // Whether every enabled group at or above `node` allows interaction.
    static bool IsInteractableAt(const Node& node);
};

}  // namespace engine
