#pragma once
// What a camera shows: where it stands, where it looks and its lens. Virtual
// cameras produce poses, the brain blends them and writes the result onto the
// real render Camera. Plain values; no scene access.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

class Camera;

struct CameraLens {
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view's height in world units
    float nearClip = 0.1f;
    float farClip = 500;
};

struct CameraPose {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    CameraLens lens;
};

// `weight` 0 gives `from`, 1 gives `to`; rotation takes the shorter way round.
CameraLens LerpLens(const CameraLens& from, const CameraLens& to, float weight);
CameraPose LerpPose(const CameraPose& from, const CameraPose& to, float weight);

// Writes the lens onto a render camera; its projection kind is the camera's own.
void ApplyLens(const CameraLens& lens, Camera& camera);

}  // namespace engine
