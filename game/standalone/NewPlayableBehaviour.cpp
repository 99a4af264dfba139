#include "game/standalone/NewPlayableBehaviour.h"

#include "engine/scene/Node.h"
#include "engine/timeline/Playable.h"

#include <algorithm>
#include <cmath>

namespace poseway {

void NewPlayableBehaviour::SetTarget(engine::Node* transform, engine::Node* left, engine::Node* right) {
    _transform = transform;
    _left = left;
    _right = right;
}

void NewPlayableBehaviour::PrepareFrame(const engine::Playable& playable, const engine::FrameData&) {
    if (!_transform || !_left || !_right) return;
    // A clip of no length is finished at once: the actor stands at the right node.
    double duration = playable.GetDuration();
    float t = duration > 0 ? std::clamp(static_cast<float>(playable.GetTime() / duration), 0.0f, 1.0f) : 1.0f;
    glm::vec3 p = _transform->GetPosition();
    float lx = _left->GetPosition().x;
    float rx = _right->GetPosition().x;
    _transform->SetPosition({lx + t * (rx - lx), p.y, p.z});
}

}  // namespace poseway
