/*
 * Builds a camera's view and projection matrices on demand, maps world points to pixels and
 * decides whether a camera draws this frame. Both matrices are cached behind const getters, the
 * view under the node's transform version and the projection under a key of the settings it is
 * made from. WorldToScreenPoint goes through both caches, and enabling a camera marks it dirty and
 * lists it with the renderer.
 */
#include "engine/render/Camera.h"

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

void Camera::OnEnable() {
    _dirty = true;
    Renderer::Track(*this, true);
}

void Camera::OnDisable() { Renderer::Track(*this, false); }

void Camera::SetTargetTexture(std::shared_ptr<const RenderTexture> target) {
    targetTexture = std::move(target);
    _dirty = true;
}

glm::mat4 Camera::GetViewMatrix() const {
    const Node& n = GetNode();
    const uint64_t version = n.GetTransformVersion();
    if (version == _viewVersion) return _view;
    glm::mat4 world = glm::translate(glm::mat4(1), n.GetPosition()) * glm::mat4_cast(n.GetRotation());
    // The world is left-handed and the camera looks along +z; GL looks along -z.
    _view = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) * glm::inverse(world);
    _viewVersion = version;
    return _view;
}

glm::mat4 Camera::GetProjectionMatrix(float aspect) const {
    if (aspect <= 0) aspect = 1;
    const ProjectionKey key{projection, fieldOfView, orthographicSize, nearClip, farClip, aspect};
    if (key == _projectionKey) return _projection;
    _projectionKey = key;
    if (projection == Projection::Orthographic) {
        float h = orthographicSize, w = h * aspect;
        _projection = glm::ortho(-w, w, -h, h, nearClip, farClip);
    } else {
        _projection = glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
    }
    return _projection;
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world, glm::vec2 viewportSize) const {
    glm::vec4 view = GetViewMatrix() * glm::vec4(world, 1);
    glm::vec4 clip = GetProjectionMatrix(viewportSize.y > 0 ? viewportSize.x / viewportSize.y : 1) * view;
    if (clip.w == 0) clip.w = 1e-6f;
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    // View space looks along -z, so -view.z is positive in front of the camera. On an 800 pixel
    // wide viewport, ndc.x 0.5 gives x 600.
    return {(ndc.x * 0.5f + 0.5f) * viewportSize.x, (ndc.y * 0.5f + 0.5f) * viewportSize.y, -view.z};
}

bool Camera::ConsumeDirty(uint64_t signature) {
    bool draw = !renderOnlyWhenDirty || _dirty || signature != _signature;
    // Cleared on asking, so one SetDirty or one changed signature gives one draw.
    _dirty = false;
    _signature = signature;
    return draw;
}

}  // namespace engine
