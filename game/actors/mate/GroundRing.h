#pragma once
// A flat ring lying on the ground, one unit across, facing up: the mark under
// a figure's feet. Puts its mesh on its node as a MeshSource when it awakes;
// the node's scale sizes it, `width` is the band's share of the radius.
#include "engine/scene/Component.h"

#include <memory>

namespace engine {
struct MeshData;
}

namespace poseway {

class GroundRing : public engine::Component {
public:
    float width = 0.22f;

    // Shared per width; outer diameter 1, in the x-z plane at y = 0.
    static std::shared_ptr<const engine::MeshData> GetMesh(float width);

protected:
    void Awake() override;
};

}  // namespace poseway
