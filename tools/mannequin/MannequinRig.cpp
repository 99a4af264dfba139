#include "MannequinRig.h"

#include <cctype>

#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace mannequin {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kStandingHips = 0.95f;

// Rest: standing straight, arms hanging, facing +z. Rotations below follow
// glm's sense: +z turns -y towards +x, so a left limb (at -x) swings out
// with a negative z angle and a right limb with a positive one; -x swings a
// hanging limb forward.
glm::quat Rot(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.z, glm::vec3(0, 0, 1)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(r.y, glm::vec3(0, 1, 0));
}

struct Pose {
    float hipsHeight = kStandingHips;
    std::map<std::string, glm::vec3> euler;  // degrees per bone; absent bones rest
};

const std::vector<std::string> kUpperBody = {"Spine",      "Chest",  "Neck",       "Head",       "UpperArm.L",
                                             "LowerArm.L", "Hand.L", "UpperArm.R", "LowerArm.R", "Hand.R"};
const std::vector<std::string> kLegs = {"UpperLeg.L", "LowerLeg.L", "Foot.L", "UpperLeg.R", "LowerLeg.R", "Foot.R"};
const std::vector<std::string> kFlutter = {"LowerLeg.L", "Foot.L", "LowerLeg.R", "Foot.R"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One rotation track per listed bone, and the hips' height when asked.
std::vector<Track> Tracks(const std::vector<float>& times, const std::vector<Pose>& poses,
                          const std::vector<std::string>& bones, bool hipsHeight) {
    std::vector<Track> out;
    if (hipsHeight) {
        Track t{"Hips", true, times, {}};
        for (auto& p : poses) t.values.emplace_back(0, p.hipsHeight, 0, 0);
        out.push_back(std::move(t));
    }
    for (auto& bone : bones) {
        Track t{bone, false, times, {}};
        glm::quat previous(1, 0, 0, 0);
        for (auto& p : poses) {
            auto it = p.euler.find(bone);
            glm::quat q = it == p.euler.end() ? glm::quat(1, 0, 0, 0) : Rot(it->second);
            // Keep neighbouring keys in one hemisphere so that interpolation takes the short way.
            if (glm::dot(q, previous) < 0) q = -q;
            previous = q;
            t.values.emplace_back(q.x, q.y, q.z, q.w);
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Samples a cycle at `steps` + 1 even times over its duration.
std::vector<Track> Cycle(float duration, int steps, const std::function<Pose(float phase)>& pose,
                         const std::vector<std::string>& bones, bool hipsHeight) {
    std::vector<float> times;
    std::vector<Pose> poses;
    for (int i = 0; i <= steps; ++i) {
        float u = static_cast<float>(i) / steps;
        times.push_back(u * duration);
        poses.push_back(pose(u * 2 * kPi));
    }
    return Tracks(times, poses, bones, hipsHeight);
}

// The poses from the course's left edge (0) to its right edge (1). Each is a
// silhouette of its own; the foot layer rests in the squat's band (0.1-0.4),
// so only the squat bends the lower legs.
std::vector<Pose> MusclePoses() {
    Pose reachLeft;  // left arm straight up, leaning left, left leg out
    reachLeft.hipsHeight = 0.89f;
    reachLeft.euler = {{"Spine", {0, 0, 12}},        {"Chest", {0, 0, 8}},        {"Head", {0, 0, 8}},
                       {"UpperArm.L", {0, 0, -165}}, {"LowerArm.L", {0, 0, -5}},  {"UpperArm.R", {0, 0, 25}},
                       {"LowerArm.R", {0, 0, 20}},   {"UpperLeg.L", {0, 0, -22}}, {"Foot.L", {0, 0, 22}},
                       {"UpperLeg.R", {0, 0, 4}},    {"Foot.R", {0, 0, -4}}};

    Pose doubleBiceps;  // arms out, forearms up, wide squat
    doubleBiceps.hipsHeight = 0.745f;
    doubleBiceps.euler = {{"Chest", {-6, 0, 0}},      {"UpperArm.L", {0, 0, -95}}, {"LowerArm.L", {0, 0, -95}},
                          {"UpperArm.R", {0, 0, 95}}, {"LowerArm.R", {0, 0, 95}},  {"UpperLeg.L", {0, 0, -58}},
                          {"LowerLeg.L", {0, 0, 58}}, {"UpperLeg.R", {0, 0, 58}},  {"LowerLeg.R", {0, 0, -58}}};

    Pose star;  // arms and legs spread
    star.hipsHeight = 0.84f;
    star.euler = {{"UpperArm.L", {0, 0, -130}}, {"UpperArm.R", {0, 0, 130}}, {"UpperLeg.L", {0, 0, -28}},
                  {"Foot.L", {0, 0, 28}},       {"UpperLeg.R", {0, 0, 28}},  {"Foot.R", {0, 0, -28}}};

    Pose pencil;  // arms straight up together, legs together
    pencil.euler = {{"UpperArm.L", {0, 0, -172}}, {"UpperArm.R", {0, 0, 172}}, {"Head", {-8, 0, 0}},
                    {"UpperLeg.L", {0, 0, 2}},    {"Foot.L", {0, 0, -2}},      {"UpperLeg.R", {0, 0, -2}},
                    {"Foot.R", {0, 0, 2}}};

    Pose stretchRight;  // leaning right, right arm out, left arm arched over the head
    stretchRight.hipsHeight = 0.89f;
    stretchRight.euler = {{"Spine", {0, 0, -12}},      {"Chest", {0, 0, -8}},        {"Head", {0, 0, -10}},
                          {"UpperArm.R", {0, 0, 118}}, {"UpperArm.L", {0, 0, -150}}, {"LowerArm.L", {0, 0, -55}},
                          {"UpperLeg.R", {0, 0, 22}},  {"Foot.R", {0, 0, -22}},      {"UpperLeg.L", {0, 0, -4}},
                          {"Foot.L", {0, 0, 4}}};
    return {reachLeft, doubleBiceps, star, pencil, stretchRight};
}

const std::vector<float> kPoseTimes = {0, 0.25f, 0.5f, 0.75f, 1};

// Legs of a stride; `phase` 0 has the left leg forward.
Pose Stride(float phase, float swing, float knee, float hips, float bob) {
    Pose p;
    p.hipsHeight = hips - bob * std::cos(2 * phase);  // highest as a straight leg passes under
    auto leg = [&](const std::string& side, float ph) {
        float thigh = -swing * std::cos(ph);
        float shin = knee * (0.5f + 0.5f * std::sin(ph));  // bends while the leg swings back
        p.euler["UpperLeg." + side] = {thigh, 0, 0};
        p.euler["LowerLeg." + side] = {shin, 0, 0};
        p.euler["Foot." + side] = {-0.5f * (thigh + shin), 0, 0};
    };
    leg("L", phase);
    leg("R", phase + kPi);
    return p;
}

Clip MusclePose() { return {"MusclePose", Tracks(kPoseTimes, MusclePoses(), Join(kUpperBody, kLegs), true)}; }

// A mate stands frozen at its ratio r in this clip, so its frame at r is the
// whole pose the player takes at r, legs and hips' height included.
Clip Walk() { return {"Walk", Tracks(kPoseTimes, MusclePoses(), Join(kUpperBody, kLegs), true)}; }

Clip Run() {
    auto pose = [](float ph) {
        Pose p = Stride(ph, 45, 70, 0.91f, 0.04f);
        p.euler["Spine"] = {12, 0, 0};
        p.euler["Head"] = {-8, 0, 0};
        p.euler["UpperArm.L"] = {40 * std::cos(ph), 0, -8};
        p.euler["UpperArm.R"] = {-40 * std::cos(ph), 0, 8};
        p.euler["LowerArm.L"] = {-80, 0, 0};
        p.euler["LowerArm.R"] = {-80, 0, 0};
        return p;
    };
    return {"Run", Cycle(0.6f, 12, pose, Join(kUpperBody, kLegs), true)};
}

Clip Dance() {
    auto pose = [](float ph) {
        Pose p;
        p.hipsHeight = 0.92f + 0.025f * std::cos(2 * ph);
        float s = std::sin(ph);
        p.euler["Spine"] = {0, 10 * s, 8 * s};
        p.euler["Chest"] = {0, 0, -6 * s};
        p.euler["Head"] = {0, 0, 10 * s};
        p.euler["UpperArm.L"] = {0, 0, -140 + 25 * s};
        p.euler["LowerArm.L"] = {0, 0, -35 - 30 * s};
        p.euler["UpperArm.R"] = {0, 0, 140 + 25 * s};
        p.euler["LowerArm.R"] = {0, 0, 35 - 30 * s};
        p.euler["UpperLeg.L"] = {-15 * std::max(0.0f, s), 0, -8};
        p.euler["LowerLeg.L"] = {30 * std::max(0.0f, s), 0, 0};
        p.euler["UpperLeg.R"] = {-15 * std::max(0.0f, -s), 0, 8};
        p.euler["LowerLeg.R"] = {30 * std::max(0.0f, -s), 0, 0};
        return p;
    };
    return {"Dance", Cycle(1.0f, 16, pose, Join(kUpperBody, kLegs), true)};
}

// Layer 1: the lower legs kick back in turn and the feet flap, like running in place.
Clip FootFlutter() {
    auto pose = [](float ph) {
        Pose p;
        auto leg = [&](const std::string& side, float a) {
            float kick = 0.5f + 0.5f * std::sin(a);
            p.euler["LowerLeg." + side] = {10 + 55 * kick, 0, 0};
            p.euler["Foot." + side] = {25 * kick - 10, 0, 0};
        };
        leg("L", ph);
        leg("R", ph + kPi);
        return p;
    };
    return {"FootFlutter", Cycle(0.4f, 8, pose, kFlutter, false)};
}

// Positions on an axis of a rounded box: the flat middle's two ends and, past
// each, one stop on the rounding at 45 degrees. That is few enough for a
// figure a few dozen pixels wide and still reads as rounded under smooth normals.
std::vector<float> AxisStops(float half, float radius) {
    const float inner = half - radius;
    std::vector<float> stops = {-half, -inner};
    if (inner > 0) stops.push_back(inner);
    stops.push_back(half);
    return stops;
}

// Every face is a grid over the stops; the faces share their edge vertices,
// so a part is one closed, smoothly shaded surface.
void AddRoundedBox(Mesh& mesh, const Part& part, const glm::vec3& origin) {
    const glm::vec3 h = part.halfExtents;
    const float r = std::min({part.radius, h.x, h.y, h.z});
    const glm::vec3 inner = h - glm::vec3(r);
    std::map<std::array<long, 3>, uint32_t> shared;
    auto vertex = [&](const glm::vec3& p) {
        glm::vec3 core = glm::clamp(p, -inner, inner);
        glm::vec3 n = glm::normalize(p - core);
        glm::vec3 at = core + n * r;
        std::array<long, 3> key = {std::lround(at.x * 1e5f), std::lround(at.y * 1e5f), std::lround(at.z * 1e5f)};
        auto [it, added] = shared.try_emplace(key, static_cast<uint32_t>(mesh.positions.size()));
        if (added) {
            mesh.positions.push_back(origin + part.center + at);
            mesh.normals.push_back(n);
            mesh.bones.push_back(part.bone);
        }
        return it->second;
    };
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            // u x v = the face's outward normal.
            int ua = (axis + 1) % 3, va = (axis + 2) % 3;
            if (sign < 0) std::swap(ua, va);
            auto us = AxisStops(h[ua], r), vs = AxisStops(h[va], r);
            std::vector<uint32_t> grid;
            for (float v : vs) {
                for (float u : us) {
                    glm::vec3 p(0);
                    p[axis] = sign * h[axis];
                    p[ua] = u;
                    p[va] = v;
                    grid.push_back(vertex(p));
                }
            }
            const size_t nu = us.size();
            for (size_t j = 0; j + 1 < vs.size(); ++j) {
                for (size_t i = 0; i + 1 < nu; ++i) {
                    uint32_t a = grid[j * nu + i], b = grid[j * nu + i + 1], c = grid[(j + 1) * nu + i + 1],
                             d = grid[(j + 1) * nu + i];
                    // Counter-clockwise seen from outside: against u x v in these left-handed numbers.
                    // Quads folded over a corner lose a side to a shared vertex; keep what is left.
                    for (auto [x, y, z] : {std::array<uint32_t, 3>{a, c, b}, std::array<uint32_t, 3>{a, d, c}})
                        if (x != y && y != z && x != z) mesh.indices.insert(mesh.indices.end(), {x, y, z});
                }
            }
        }
    }
}

}  // namespace

int Rig::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].name == name) return static_cast<int>(i);
    return -1;
}

int Rig::FindOriginal(const std::string& original) const {
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].original == original) return static_cast<int>(i);
    return -1;
}

glm::vec3 Rig::BindPosition(int bone) const {
    glm::vec3 p(0);
    for (int b = bone; b >= 0; b = bones[b].parent) p += bones[b].offset;
    return p;
}

Rig BuildRig() {
    Rig rig;
    auto bone = [&](const std::string& name, const std::string& parent, glm::vec3 offset) {
        rig.bones.push_back({name, parent.empty() ? -1 : rig.FindBone(parent), offset, glm::quat(1, 0, 0, 0), name});
        return static_cast<int>(rig.bones.size() - 1);
    };
    auto part = [&](int b, glm::vec3 center, glm::vec3 half, float radius) {
        rig.parts.push_back({b, center, half, radius});
    };

    int hips = bone("Hips", "", {0, kStandingHips, 0});
    part(hips, {0, 0, 0}, {0.17f, 0.10f, 0.11f}, 0.08f);
    part(bone("Spine", "Hips", {0, 0.10f, 0}), {0, 0.10f, 0}, {0.15f, 0.10f, 0.10f}, 0.08f);
    part(bone("Chest", "Spine", {0, 0.20f, 0}), {0, 0.13f, 0}, {0.20f, 0.15f, 0.12f}, 0.09f);
    part(bone("Neck", "Chest", {0, 0.27f, 0}), {0, 0.04f, 0}, {0.055f, 0.06f, 0.055f}, 0.05f);
    part(bone("Head", "Neck", {0, 0.09f, 0}), {0, 0.13f, 0.01f}, {0.11f, 0.13f, 0.115f}, 0.10f);
    for (auto [side, s] : {std::pair{"L", -1.0f}, std::pair{"R", 1.0f}}) {
        std::string x(side);
        // Pads on the flanks that the game lifts and drops, breathing hard.
        part(bone("RibMuscle." + x, "Chest", {s * 0.15f, 0.05f, 0.02f}), {s * 0.03f, -0.02f, 0.01f},
             {0.05f, 0.09f, 0.08f}, 0.045f);
        part(bone("UpperArm." + x, "Chest", {s * 0.25f, 0.23f, 0}), {0, -0.14f, 0}, {0.06f, 0.17f, 0.06f}, 0.055f);
        part(bone("LowerArm." + x, "UpperArm." + x, {0, -0.30f, 0}), {0, -0.13f, 0}, {0.052f, 0.15f, 0.052f}, 0.048f);
        part(bone("Hand." + x, "LowerArm." + x, {0, -0.27f, 0}), {0, -0.07f, 0}, {0.05f, 0.085f, 0.035f}, 0.03f);
    }
    for (auto [side, s] : {std::pair{"L", -1.0f}, std::pair{"R", 1.0f}}) {
        std::string x(side);
        part(bone("UpperLeg." + x, "Hips", {s * 0.10f, -0.06f, 0}), {0, -0.21f, 0}, {0.085f, 0.25f, 0.085f}, 0.08f);
        part(bone("LowerLeg." + x, "UpperLeg." + x, {0, -0.44f, 0}), {0, -0.19f, 0}, {0.07f, 0.22f, 0.07f}, 0.065f);
        part(bone("Foot." + x, "LowerLeg." + x, {0, -0.38f, 0}), {0, -0.035f, 0.05f}, {0.06f, 0.04f, 0.13f}, 0.035f);
    }
    rig.clips = {MusclePose(), Walk(), FootFlutter(), Run(), Dance()};
    return rig;
}

Rig BuildFigure(Rig rig) {
    auto rename = [](std::string name) {
        for (auto& c : name) c = c == '.' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "fig_" + name;
    };
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        auto& b = rig.bones[i];
        b.name = rename(b.original);
        // A quarter, half or three quarters of a turn about the bone's own y axis.
        b.rest = glm::angleAxis(glm::radians(90.0f * static_cast<float>(1 + i % 3)), glm::vec3(0, 1, 0));
    }
    for (auto& clip : rig.clips)
        for (auto& track : clip.tracks) track.bone = rename(track.bone);
    return rig;
}

Mesh BuildMesh(const Rig& rig) {
    Mesh mesh;
    for (auto& p : rig.parts) AddRoundedBox(mesh, p, rig.BindPosition(p.bone));
    return mesh;
}

}  // namespace mannequin
