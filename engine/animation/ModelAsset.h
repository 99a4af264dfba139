#pragma once
// A glTF 2.0 model loaded once and shared: its node hierarchy, meshes, skins
// and clips, already mirrored into the left-handed world, and the one verb
// that turns it into scene nodes. Not a renderer and not a player of clips.
#include "engine/animation/AnimationClip.h"
#include "engine/animation/MeshData.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;
class World;
struct AssetContext;

struct ModelNode {
    std::string name;
    int parent = -1;  // index into ModelAsset::nodes; parents come before children
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    std::vector<int> meshes;  // indices into ModelAsset::meshes, one per primitive
    int skin = -1;
};

struct ModelSkin {
    std::string name;
    std::vector<int> joints;  // node indices
    std::vector<glm::mat4> inverseBind;
};

class ModelAsset {
public:
    std::string path;  // content-relative, for messages
    std::vector<ModelNode> nodes;
    std::vector<std::shared_ptr<const MeshData>> meshes;
    std::vector<ModelSkin> skins;
    std::vector<AnimationClip> clips;

    const AnimationClip* FindClip(std::string_view name) const;
    int FindNode(std::string_view name) const;  // -1 when absent
    // " (did you mean ...?)" for a node or clip name the model lacks, or "".
    std::string NearestNode(std::string_view name) const;
    std::string NearestClip(std::string_view name) const;
};

// Reads a .gltf or .glb file from the content directory, mirrored on import:
// positions and normals (x,y,z)->(-x,y,z), rotations (x,y,z,w)->(x,-y,-z,w),
// matrices M*m*M. Triangles keep their corner order, which keeps them facing
// out (see MeshData). Bad files throw a ContentError naming the file.
std::shared_ptr<const ModelAsset> LoadModelAsset(const AssetContext& ctx);

// How tall the model's meshes stand in its rest pose, in its own units (metres),
// skinned ones as their joints place them; 0 without vertices.
float GetRestHeight(const ModelAsset& model);

// Builds the model's nodes under a new node named after the file, below
// `parent` (the world's root when null), with a MeshSource on every node that
// has a mesh. Components awake once the whole hierarchy is wired.
Node& InstantiateModel(World& world, const ModelAsset& model, Node* parent = nullptr);

}  // namespace engine
