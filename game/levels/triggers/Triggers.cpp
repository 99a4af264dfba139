/*
 * Judges whether a position lies between two limit nodes along x, and on waking stretches an
 * optional lane mark over the same gap. Without both limits no position is correct and the lane
 * stays as it was.
 */
#include "game/levels/triggers/Triggers.h"

#include "engine/scene/Node.h"

#include <algorithm>

namespace poseway {

bool Placement::IsInCorrectPosition(const glm::vec3& input) const {
    if (!leftLimit || !rightLimit) return false;
    // Read anew on every call: the limits scroll with the course.
    if (leftLimit->GetPosition().x > input.x) return false;
    return input.x <= rightLimit->GetPosition().x;
}

void Placement::Awake() {
    engine::Node* lane = gapLane.Get();
    if (!lane || !leftLimit || !rightLimit) return;
    glm::vec3 left = leftLimit->GetPosition(), right = rightLimit->GetPosition();
    if (engine::Node* parent = lane->GetParent()) {
        // The limits are world positions, while the lane is set in its parent's space.
        left = parent->InverseTransformPoint(left);
        right = parent->InverseTransformPoint(right);
    }
    glm::vec3 p = lane->GetLocalPosition(), s = lane->GetLocalScale();
    lane->SetLocalPosition({(left.x + right.x) * 0.5f, p.y, p.z});
    // Local limits at -1 and 3 give centre 1 and width 4; limits in reverse order give width 0,
    // not a mirrored mark.
    lane->SetLocalScale({std::max(right.x - left.x, 0.0f), s.y, s.z});
}

}  // namespace poseway
