#include "game/levels/triggers/Triggers.h"

#include "engine/scene/Node.h"

namespace poseway {

bool Placement::IsInCorrectPosition(const glm::vec3& input) const {
    if (!leftLimit || !rightLimit) return false;
    // Read anew on every call: the limits scroll with the course.
    if (leftLimit->GetPosition().x > input.x) return false;
    return input.x <= rightLimit->GetPosition().x;
}

}  // namespace poseway
