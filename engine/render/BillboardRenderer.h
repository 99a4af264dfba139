#pragma once
// Camera-facing quads a component hands the renderer each frame (particles,
// sparkles), drawn after opaque meshes with alpha blending. A derived
// component fills the list in world space; it draws nothing else itself.
// The material's _MainTex shapes each quad; without one it is a soft dot.
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace engine {

struct Billboard {
    glm::vec3 position{0};  // world
    float size = 1;         // world units across
    glm::vec4 color{1};
    float rotation = 0;  // radians, about the view axis
};

class BillboardRenderer : public Component {
public:
    std::shared_ptr<const Material> material;

    // Appends this frame's quads (world space).
    virtual void GetBillboards(std::vector<Billboard>& out) = 0;

protected:
    // A derived component that has its own must call these too: they list it with the renderer.
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
