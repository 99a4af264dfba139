// The ragdoll file, content/models/mannequin.ragdoll.json, read by the
// physics side to turn the model into rigid bodies and joints. Numbers are
// in the engine's left-handed world terms (metres, degrees), as the model's
// nodes read after import; nothing in it is mirrored. At rest every bone is
// unrotated, so a bone's space is the model's moved to the bone.
//
// {
//   "model": "models/mannequin.gltf",
//   "bodies": [
//     {"name": "Hips",            unique; joints name bodies by it
//      "bone": "Hips",            the node the body drives once the animator is off
//      "shape": "box", "size": [x, y, z],                      full extents
//   or "shape": "capsule", "radius": r, "height": h, "axis": "y",
//                                 h between the two cap centres (as Bullet's
//                                 btCapsuleShape takes it), along the bone's axis
//      "center": [x, y, z],       the shape's centre in the bone's space
//      "mass": kg}
//   ],
//   "joints": [
//     {"parent": "Hips", "child": "Chest",                     body names
//      "anchor": [x, y, z],       the pivot in the child bone's space
//      "type": "cone", "swing": deg, "twist": deg
//                                 swing: half-angle of the cone the child's
//                                 y axis may sweep; twist: about that axis, either way
//   or "type": "hinge", "axis": [x, y, z], "low": deg, "high": deg
//                                 the axis in the child bone's space; the limits as
//                                 glm::angleAxis(angle, axis) turns the child from rest
//     }
//   ]
// }
// Bones without a body (spine, neck, hands, feet, rib muscles) keep their
// local pose under their parent and ride along.
#include "RagdollWriter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>

namespace mannequin {

namespace {

using nlohmann::json;

json Vec(const glm::vec3& v) { return json::array({v.x, v.y, v.z}); }

json Box(const std::string& bone, glm::vec3 center, glm::vec3 size, float mass) {
    return {{"name", bone},      {"bone", bone},          {"shape", "box"},
            {"size", Vec(size)}, {"center", Vec(center)}, {"mass", mass}};
}

json Capsule(const std::string& bone, glm::vec3 center, float radius, float height, float mass) {
    return {{"name", bone},     {"bone", bone}, {"shape", "capsule"},    {"radius", radius},
            {"height", height}, {"axis", "y"},  {"center", Vec(center)}, {"mass", mass}};
}

json Cone(const std::string& parent, const std::string& child, glm::vec3 anchor, float swing, float twist) {
    return {{"parent", parent}, {"child", child}, {"anchor", Vec(anchor)},
            {"type", "cone"},   {"swing", swing}, {"twist", twist}};
}

json Hinge(const std::string& parent, const std::string& child, glm::vec3 axis, float low, float high) {
    return {{"parent", parent}, {"child", child}, {"anchor", Vec(glm::vec3(0))}, {"type", "hinge"}, {"axis", Vec(axis)},
            {"low", low},       {"high", high}};
}

}  // namespace

std::string WriteRagdoll(const Rig& rig, const std::string& modelPath, const std::string& jsonPath) {
    json bodies = json::array(), joints = json::array();
    bodies.push_back(Box("Hips", {0, 0, 0}, {0.34f, 0.22f, 0.22f}, 12));
    bodies.push_back(Box("Chest", {0, 0.08f, 0}, {0.40f, 0.42f, 0.24f}, 22));
    bodies.push_back(Capsule("Head", {0, 0.12f, 0.01f}, 0.11f, 0.06f, 5));
    joints.push_back(Cone("Hips", "Chest", {0, -0.1f, 0}, 30, 20));
    joints.push_back(Cone("Chest", "Head", {0, -0.09f, 0}, 40, 45));
    for (const char* side : {"L", "R"}) {
        std::string s(side);
        // Hands and feet ride on the lower arm and leg bodies.
        bodies.push_back(Capsule("UpperArm." + s, {0, -0.14f, 0}, 0.06f, 0.22f, 2.5f));
        bodies.push_back(Capsule("LowerArm." + s, {0, -0.2f, 0}, 0.055f, 0.3f, 2));
        bodies.push_back(Capsule("UpperLeg." + s, {0, -0.21f, 0}, 0.085f, 0.34f, 8));
        bodies.push_back(Capsule("LowerLeg." + s, {0, -0.2f, 0}, 0.07f, 0.3f, 5));
        joints.push_back(Cone("Chest", "UpperArm." + s, {0, 0, 0}, 80, 45));
        // The elbow folds the forearm forward (-x), the knee folds the shin back (+x).
        joints.push_back(Hinge("UpperArm." + s, "LowerArm." + s, {1, 0, 0}, -140, 0));
        joints.push_back(Cone("Hips", "UpperLeg." + s, {0, 0, 0}, 60, 30));
        joints.push_back(Hinge("UpperLeg." + s, "LowerLeg." + s, {1, 0, 0}, 0, 140));
    }
    // The bodies above name the mannequin's bones in unturned frames: name and turn them as this rig does.
    auto turn = [&](int bone, const json& v) {
        if (rig.bones[bone].rest == glm::quat(1, 0, 0, 0)) return v;
        return Vec(glm::inverse(rig.bones[bone].rest) *
                   glm::vec3(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()));
    };
    for (auto& b : bodies) {
        int bone = rig.FindOriginal(b["bone"]);
        if (bone < 0) return "ragdoll body on an unknown bone " + b["bone"].get<std::string>();
        b["name"] = b["bone"] = rig.bones[bone].name;
        b["center"] = turn(bone, b["center"]);
        if (b.contains("size") && rig.bones[bone].rest != glm::quat(1, 0, 0, 0)) {
            json size = turn(bone, b["size"]);
            for (auto& c : size) c = std::fabs(c.get<float>());
            b["size"] = size;
        }
    }
    for (auto& j : joints) {
        int child = rig.FindOriginal(j["child"]), parent = rig.FindOriginal(j["parent"]);
        j["child"] = rig.bones[child].name;
        j["parent"] = rig.bones[parent].name;
        j["anchor"] = turn(child, j["anchor"]);
        if (j.contains("axis")) j["axis"] = turn(child, j["axis"]);
    }

    json root = {{"model", modelPath}, {"bodies", bodies}, {"joints", joints}};
    std::ofstream out(jsonPath);
    out << root.dump(2) << "\n";
    if (!out) return "could not write " + jsonPath;
    return {};
}

}  // namespace mannequin
