#pragma once
// The scene's one directional light (the first enabled one found): light
// travels along its node's +z. Ambient light fills the unlit side. Not a
// point or spot light, and no shadows.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace engine {

class Light : public Component {
public:
    glm::vec4 color{1, 0.97f, 0.92f, 1};
    float intensity = 1;
    glm::vec4 ambientColor{0.55f, 0.6f, 0.7f, 1};

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
