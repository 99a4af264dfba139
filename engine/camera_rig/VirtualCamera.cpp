/*
 * Moves a camera's node after its follow and look-at targets and reports the result as a pose.
 * UpdateCamera sets the position before the rotation, since the aim is taken from the new
 * position. _hasState tells whether there is an earlier state to damp from; enabling clears it, so
 * the first update jumps to the targets. Enabling and disabling also enter the camera in the
 * world's registry and take it out.
 */
#include "engine/camera_rig/VirtualCamera.h"

#include "engine/camera_rig/internal/VirtualCameraRegistry.h"
#include "engine/scene/World.h"

#include <cmath>

namespace engine {

namespace {

// ln(100): after `damping` seconds 1% of a gap is left, whatever the frame rate.
constexpr float kLogResidual = 4.6051702f;

// Share of the gap closed in this step. With damping 0.5, one step of 0.5 s closes 99%; two of
// 0.25 s close 90% each and leave 0.1 * 0.1 = 1% as well.
float DampFactor(float damping, float deltaTime) {
    if (damping <= 0) return 1;
    return 1 - std::exp(-kLogResidual * deltaTime / damping);
}

// Moves `current` towards `target`, each axis of `frame` with its own damping.
glm::vec3 Damp(const glm::vec3& current, const glm::vec3& target, const glm::vec3& damping, const glm::quat& frame,
               float deltaTime) {
    // The inverse turns the gap into the target's axes, so that damping.x acts along the target's
    // own x axis.
    glm::vec3 gap = glm::inverse(frame) * (target - current);
    gap.x *= DampFactor(damping.x, deltaTime);
    gap.y *= DampFactor(damping.y, deltaTime);
    gap.z *= DampFactor(damping.z, deltaTime);
    return current + frame * gap;
}

}  // namespace

void VirtualCamera::SetPriority(int value) {
    // Setting the same value again keeps the camera's rank among equals.
    if (value == priority) return;
    priority = value;
    if (auto* registry = GetWorld().GetModule<VirtualCameraRegistry>()) registry->Raise(*this);
}

CameraLens VirtualCamera::GetLens() const { return CameraLens{fieldOfView, orthographicSize, nearClip, farClip}; }

CameraPose VirtualCamera::GetPose() const {
    const Node& node = GetNode();
    return CameraPose{node.GetPosition(), node.GetRotation(), GetLens()};
}

void VirtualCamera::UpdateCamera(float deltaTime) {
    Node& self = GetNode();
    if (Node* target = follow.Get()) {
        glm::quat frame = target->GetRotation();
        glm::vec3 wanted = target->GetPosition() + frame * followOffset;
        glm::vec3 position = _hasState ? Damp(self.GetPosition(), wanted, followDamping, frame, deltaTime) : wanted;
        if (position != self.GetPosition()) self.SetPosition(position);
    }
    if (Node* target = lookAt.Get()) {
        glm::quat frame = target->GetRotation();
        glm::vec3 wanted = target->GetPosition() + frame * lookAtOffset;
        // Kept between frames, as the node stores a rotation and not the point it looks at.
        _aimPoint = _hasState ? Damp(_aimPoint, wanted, lookAtDamping, frame, deltaTime) : wanted;
        glm::vec3 direction = _aimPoint - self.GetPosition();
        float length = glm::length(direction);
        // Straight up or down there is no heading to keep: hold the last rotation.
        if (length > 1e-5f && std::abs(glm::dot(direction / length, glm::vec3(0, 1, 0))) < 0.9999f) {
            glm::quat rotation = glm::quatLookAtLH(direction / length, glm::vec3(0, 1, 0));
            if (rotation != self.GetRotation()) self.SetRotation(rotation);
        }
    }
    _hasState = true;
}

void VirtualCamera::OnEnable() {
    _hasState = false;
    GetWorld().AttachModule<VirtualCameraRegistry>().Add(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* registry = GetWorld().GetModule<VirtualCameraRegistry>()) registry->Remove(*this);
}

}  // namespace engine
