#pragma once
// The procedural mannequin in the world's own terms (left-handed, y up, the
// figure facing +z, its right hand at +x): bones, the chunky parts skinned
// rigidly to them, and the clips. The glTF writer mirrors it on export.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace mannequin {

struct Bone {
    std::string name;
    int parent = -1;          // -1: child of the armature root
    glm::vec3 offset{0};      // rest translation from the parent; rest rotations are identity
};

// A rounded box in its bone's space.
struct Part {
    int bone = 0;
    glm::vec3 center{0};
    glm::vec3 halfExtents{0.1f};
    float radius = 0.05f;
};

struct Track {
    std::string bone;
    bool translation = false;   // else rotation
    std::vector<float> times;
    std::vector<glm::vec4> values;  // xyz, or a quaternion as xyzw
};

struct Clip {
    std::string name;
    std::vector<Track> tracks;
};

struct Mesh {
    std::vector<glm::vec3> positions;  // bind pose, model space
    std::vector<glm::vec3> normals;
    std::vector<int> bones;            // one bone per vertex, weight 1
    std::vector<uint32_t> indices;     // front faces counter-clockwise on screen: cross(b - a, c - a) points inwards
};

struct Rig {
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<Clip> clips;

    int FindBone(const std::string& name) const;
    // The rest position of a bone in model space.
    glm::vec3 BindPosition(int bone) const;
};

Rig BuildRig();
Mesh BuildMesh(const Rig& rig);

}  // namespace mannequin
