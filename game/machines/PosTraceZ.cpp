/*
 * Copies the target's z onto its own node, and leaves the node alone while there is no target.
 */
#include "game/machines/PosTraceZ.h"

namespace poseway {

void PosTraceZ::LateUpdate() {
    auto* t = target.Get();
    if (!t) return;
    glm::vec3 own = GetNode().GetPosition();
    GetNode().SetPosition(glm::vec3(own.x, own.y, t->GetPosition().z));
}

}  // namespace poseway
