/*
 * Mixes two camera poses by a weight and copies a lens onto a render camera; LerpPose hands the
 * lens part to LerpLens, and nothing here clamps the weight.
 */
#include "engine/camera_rig/CameraPose.h"

#include "engine/render/Camera.h"

namespace engine {

// Each value moves linearly, the angle included: from 60 to 40 degrees, weight 0.25 gives 55.
CameraLens LerpLens(const CameraLens& from, const CameraLens& to, float weight) {
    CameraLens out;
    out.fieldOfView = glm::mix(from.fieldOfView, to.fieldOfView, weight);
    out.orthographicSize = glm::mix(from.orthographicSize, to.orthographicSize, weight);
    out.nearClip = glm::mix(from.nearClip, to.nearClip, weight);
    out.farClip = glm::mix(from.farClip, to.farClip, weight);
    return out;
}

CameraPose LerpPose(const CameraPose& from, const CameraPose& to, float weight) {
    CameraPose out;
    out.position = glm::mix(from.position, to.position, weight);
    // glm::slerp picks the shorter arc itself.
    out.rotation = glm::normalize(glm::slerp(from.rotation, to.rotation, weight));
    out.lens = LerpLens(from.lens, to.lens, weight);
    return out;
}

// Overwrites the camera's four lens values; its other settings stay.
void ApplyLens(const CameraLens& lens, Camera& camera) {
    camera.fieldOfView = lens.fieldOfView;
    camera.orthographicSize = lens.orthographicSize;
    camera.nearClip = lens.nearClip;
    camera.farClip = lens.farClip;
}

}  // namespace engine
