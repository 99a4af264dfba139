#pragma once
// A camera films the layers in its culling mask from its node (looking along
// the node's +z, y up) onto the screen or into a render texture. Cameras are
// drawn in order of `depth`, those with a render texture before the screen's.
// A camera that need not redraw every frame (a frozen silhouette) sets
// `renderOnlyWhenDirty`: it then draws when SetDirty() was called or when
// something it films (transform, mesh, material, text) changed.
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace engine {

enum class Projection { Perspective, Orthographic };
enum class ClearFlags { Color, Depth, Nothing };

class Camera : public Component {
public:
    Projection projection = Projection::Perspective;
    float fieldOfView = 60;      // vertical, degrees
    float orthographicSize = 5;  // half the view's height in world units
    float nearClip = 0.1f, farClip = 500;
    ClearFlags clearFlags = ClearFlags::Color;
    glm::vec4 backgroundColor{0.55f, 0.8f, 0.98f, 1};
    float depth = 0;
    int cullingMask = -1;  // bit n films layer n
    std::shared_ptr<const RenderTexture> targetTexture;
    bool renderOnlyWhenDirty = false;

    void SetTargetTexture(std::shared_ptr<const RenderTexture> target);
    const std::shared_ptr<const RenderTexture>& GetTargetTexture() const { return targetTexture; }
    bool FilmsLayer(int layer) const { return layer >= 0 && layer < 32 && ((cullingMask >> layer) & 1) != 0; }

    // Asks a render-only-when-dirty camera to draw its next frame.
    void SetDirty() { _dirty = true; }
    bool IsDirty() const { return _dirty; }

    // Made again only when the node's transform, the settings or the aspect changed.
    glm::mat4 GetViewMatrix() const;
    glm::mat4 GetProjectionMatrix(float aspect) const;
    // World point to pixels of a viewport (origin bottom-left) and depth in front of the camera.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 viewportSize) const;

    // The renderer's bookkeeping for render-only-when-dirty.
    bool ConsumeDirty(uint64_t signature);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    bool _dirty = true;
    uint64_t _signature = 0;

    // What the cached matrices were made from: labels and screens ask many times a frame.
    struct ProjectionKey {
        Projection projection;
        float fieldOfView, orthographicSize, nearClip, farClip, aspect;
        bool operator==(const ProjectionKey&) const = default;
    };
    mutable uint64_t _viewVersion = 0;
    mutable glm::mat4 _view{1};
    mutable ProjectionKey _projectionKey{Projection::Perspective, -1, -1, -1, -1, -1};
    mutable glm::mat4 _projection{1};
};

}  // namespace engine
