#pragma once
// Keyframed node animation as glTF carries it: per-node translation, rotation
// and scale channels with step, linear or cubic-spline keys. Sampling only;
// which clip plays when is the Animator's business.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <string>
#include <vector>

namespace engine {

enum class AnimationPath { Translation, Rotation, Scale };
enum class Interpolation { Step, Linear, CubicSpline };

struct AnimationChannel {
    std::string node;  // the target node's name; clips bind to nodes by name
    AnimationPath path = AnimationPath::Rotation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // ascending seconds
    // xyz for translation and scale, xyzw for rotation. Cubic splines hold
    // three per key: in-tangent, value, out-tangent.
    std::vector<glm::vec4> values;

    // Before the first key the first value holds, after the last the last.
    glm::vec4 Sample(float time) const;
    glm::quat SampleRotation(float time) const;
    glm::vec3 SampleVector(float time) const { return glm::vec3(Sample(time)); }
    // A sampled xyzw value as a rotation.
    static glm::quat ToRotation(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
};

struct AnimationClip {
    std::string name;
    float duration = 0;  // the last key time of any channel
    std::vector<AnimationChannel> channels;
};

}  // namespace engine
