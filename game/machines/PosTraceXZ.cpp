/*
 * Joins the target's x and z with the node's own y on each update; without a target nothing moves.
 */
#include "game/machines/PosTraceXZ.h"

namespace poseway {

void PosTraceXZ::Update() {
    auto* t = target.Get();
    if (!t) return;
    glm::vec3 own = GetNode().GetPosition(), to = t->GetPosition();
    GetNode().SetPosition(glm::vec3(to.x, own.y, to.z));
}

}  // namespace poseway
