#pragma once
// A ragdoll's description as content gives it ("ragdoll" asset kind, e.g.
// models/mannequin.ragdoll.json, written by tools/mannequin): a body per bone
// and the joints between bodies. Read by Ragdoll; no physics here.
//
// Lengths in metres and angles in degrees, in the bone's own space as the
// model's nodes read in the engine (after the glTF import mirror):
// {
//   "model": "models/mannequin.gltf",         optional: the model it is made for, checked
//   "drag": 0.05, "angularDrag": 0.85,        optional, for every body
//   "bodies": [
//     {"name": "Hips", "bone": "Hips",        name unique; bone: a node below the ragdoll's
//      "shape": "box", "size": [x, y, z],     full extents
//   or "shape": "capsule", "radius": r, "height": h, "axis": "y",
//                                             h between the cap centres, "x", "y" or "z"
//   or "shape": "sphere", "radius": r,
//      "center": [x, y, z],                   optional, the shape's centre
//      "mass": kg}                            optional, 1
//   ],
//   "joints": [                               with more than one body: joining them all
//     {"parent": "Hips", "child": "Chest",    body names
//      "anchor": [x, y, z],                   optional, the pivot in the child bone's space
//      "type": "cone", "swing": deg, "twist": deg
//                                             swing: half-angle of the cone the child's y axis
//                                             may sweep; twist: about that axis, either way
//   or "type": "hinge", "axis": [x, y, z], "low": deg, "high": deg}
//                                             axis in the child bone's space; the limits as
//                                             glm::angleAxis(angle, axis) turns the child
//   ]
// }
// Hinge limits count from the pose the model has when the ragdoll is built,
// widened to take in the bend it has when it goes limp; a cone opens around
// the pose it has when it goes limp, so that no held pose is thrown back.
#include "engine/physics/Collider.h"

#include <glm/glm.hpp>

#include <string>
#include <vector>

namespace engine {

struct RagdollBodyDesc {
    std::string name;
    std::string bone;
    ColliderShape shape;  // a capsule's height end to end, as CapsuleCollider takes it
    glm::vec3 center{0};
    float mass = 1;
};

struct RagdollJointDesc {
    enum class Type { Cone, Hinge };
    std::string parent;
    std::string child;
    glm::vec3 anchor{0};
    Type type = Type::Cone;
    float swing = 0, twist = 0;  // cone, degrees
    glm::vec3 axis{1, 0, 0};     // hinge
    float low = 0, high = 0;     // hinge, degrees
};

struct RagdollDesc {
    std::string path;  // content-relative, for messages
    std::string model;
    float drag = 0.05f;
    float angularDrag = 0.85f;
    std::vector<RagdollBodyDesc> bodies;
    std::vector<RagdollJointDesc> joints;

    const RagdollBodyDesc* FindBody(const std::string& name) const;
    // Checks the JSON text; throws a ContentError naming `file` and the place.
    static RagdollDesc Parse(const std::string& text, const std::string& file);
};

}  // namespace engine
