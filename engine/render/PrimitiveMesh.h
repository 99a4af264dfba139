#pragma once
// Built-in meshes for content that needs no model file: a unit cube, a quad
// in the x-y plane facing -z (towards a camera looking along +z), a plane in
// x-z facing up and a sphere. The component puts one on its node as a
// MeshSource when it awakes; the node's scale sizes it.
#include "engine/animation/MeshData.h"
#include "engine/scene/Component.h"

#include <memory>

namespace engine {

enum class PrimitiveShape { Cube, Quad, Plane, Sphere };

// Shared, made once per shape; one unit across (the sphere's diameter too).
std::shared_ptr<const MeshData> GetPrimitive(PrimitiveShape shape);

class PrimitiveMesh : public Component {
public:
    PrimitiveShape shape = PrimitiveShape::Cube;
    // For code: changes the shape of an awake component's mesh too.
    void SetShape(PrimitiveShape value);

protected:
    void Awake() override;
};

}  // namespace engine
