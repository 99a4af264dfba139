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
    int parent = -1;      // -1: child of the armature root
    glm::vec3 offset{0};  // rest translation from the parent, in the parent's unturned space
    // The bone's frame turned at rest (model space); identity for the mannequin.
    // Clips and the ragdoll are written in the turned frames.
    glm::quat rest{1, 0, 0, 0};
    std::string original;  // the mannequin's name for this bone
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
    bool translation = false;  // else rotation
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
    std::vector<int> bones;         // one bone per vertex, weight 1
    std::vector<uint32_t> indices;  // front faces counter-clockwise on screen: cross(b - a, c - a) points inwards
};

struct Rig {
    std::vector<Bone> bones;
    std::vector<Part> parts;
    std::vector<Clip> clips;

    int FindBone(const std::string& name) const;
    // By the mannequin's own name, whatever the bone is called here.
    int FindOriginal(const std::string& original) const;
    // The rest position of a bone in model space.
    glm::vec3 BindPosition(int bone) const;
};

Rig BuildRig();
// The same body as another model: bones renamed ("Foot.L" -> "fig_foot_l") and
// each bone's frame turned at rest about y, so that nothing but content ties a
// model to the game.
Rig BuildFigure(Rig rig);
Mesh BuildMesh(const Rig& rig);

}  // namespace mannequin
