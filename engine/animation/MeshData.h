#pragma once
// CPU-side mesh data as models bring it, and the component that puts a mesh
// on a node. The renderer uploads and draws it; animation poses its joints.
#include "engine/scene/Component.h"
#include "engine/scene/ComponentList.h"
#include "engine/scene/World.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct MeshData {
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;      // may be empty
    std::vector<glm::vec4> colors;   // may be empty
    std::vector<glm::uvec4> joints;  // empty unless skinned
    std::vector<glm::vec4> weights;  // empty unless skinned
    std::vector<uint32_t> indices;   // triangles, counter-clockwise seen from outside (left-handed world)
    // That is, a front face turns counter-clockwise on screen (GL's default),
    // so in left-handed numbers cross(b - a, c - a) points inwards. glTF's
    // triangles arrive this way from the import mirror alone, corners in order.
    glm::vec4 baseColor{1, 1, 1, 1};  // the model's material colour
    glm::vec3 boundsMin{0}, boundsMax{0};
    // Bumped when the data changes, so that the renderer re-uploads.
    uint64_t version = 1;
    bool IsSkinned() const { return !joints.empty(); }
    // Sets boundsMin/boundsMax around the positions; zero without any.
    void ComputeBounds();
};

// A mesh on a node. For a skinned mesh, `joints` are the bone nodes and
// `inverseBind` their inverse bind matrices, in the order the joint indices use.
class MeshSource : public Component {
public:
    std::shared_ptr<const MeshData> mesh;
    std::vector<Ref<Node>> joints;
    std::vector<glm::mat4> inverseBind;
    // The node whose space the skinned vertices are in (the skeleton's root), or none.
    Ref<Node> skinRoot;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

// The world's enabled MeshSources in the order they were enabled, kept when a
// renderer attaches it, so that it walks a list each frame instead of the
// scene tree.
class MeshSourceList : public WorldModule, public ComponentList<MeshSource> {
public:
    // Starts with the sources enabled so far.
    explicit MeshSourceList(World& world);
};

}  // namespace engine
