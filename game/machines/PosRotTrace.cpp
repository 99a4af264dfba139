/*
 * Copies the target's position and rotation in LateUpdate; without a target the node stays put.
 */
#include "game/machines/PosRotTrace.h"

namespace poseway {

void PosRotTrace::LateUpdate() {
    auto* t = target.Get();
    if (!t) return;
    GetNode().SetPosition(t->GetPosition());
    GetNode().SetRotation(t->GetRotation());
}

}  // namespace poseway
