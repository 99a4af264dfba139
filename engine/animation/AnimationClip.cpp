/*
 * Samples one keyframed channel at a time in seconds. Times outside the keys are clamped; inside,
 * a binary search finds the key span, and the channel's interpolation blends its two ends.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>

namespace engine {

namespace {

glm::quat ToQuat(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }
glm::vec4 ToVec(const glm::quat& q) { return glm::vec4(q.x, q.y, q.z, q.w); }

}  // namespace

glm::vec4 AnimationChannel::Sample(float time) const {
    const size_t n = times.size();
    const bool cubic = interpolation == Interpolation::CubicSpline;
    const size_t perKey = cubic ? 3 : 1;
    // Too few values for the keys gives a neutral result: one for scale, otherwise (0, 0, 0, 1),
    // which is no translation and, as xyzw, no rotation.
    if (n == 0 || values.size() < n * perKey)
        return path == AnimationPath::Scale ? glm::vec4(1) : glm::vec4(0, 0, 0, 1);
    auto value = [&](size_t key) { return values[key * perKey + (cubic ? 1 : 0)]; };
    if (n == 1 || time <= times.front()) return value(0);
    if (time >= times.back()) return value(n - 1);

    // The key at or before `time`.
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin()) - 1;
    // The early returns leave only times strictly between the first and last key, so i + 1 exists.
    // With keys 0, 1, 2 and time 1, i is 1 and u is 0.
    const float t0 = times[i], t1 = times[i + 1];
    const float span = t1 - t0;
    const float u = span > 0 ? (time - t0) / span : 0.0f;
    const bool rotation = path == AnimationPath::Rotation;

    switch (interpolation) {
        case Interpolation::Step: return value(i);
        case Interpolation::Linear:
            if (rotation) return ToVec(glm::slerp(ToQuat(value(i)), ToQuat(value(i + 1)), u));
            return glm::mix(value(i), value(i + 1), u);
        case Interpolation::CubicSpline: {
            // Hermite with the tangents scaled by the key span, as glTF defines it.
            const glm::vec4 p0 = value(i), p1 = value(i + 1);
            const glm::vec4 m0 = values[i * 3 + 2] * span, m1 = values[(i + 1) * 3] * span;
            const float u2 = u * u, u3 = u2 * u;
            glm::vec4 p =
                (2 * u3 - 3 * u2 + 1) * p0 + (u3 - 2 * u2 + u) * m0 + (-2 * u3 + 3 * u2) * p1 + (u3 - u2) * m1;
            // Blending the components separately does not keep unit length, which a rotation
            // needs.
            if (rotation) p = ToVec(glm::normalize(ToQuat(p)));
            return p;
        }
    }
    return value(i);
}

glm::quat AnimationChannel::SampleRotation(float time) const { return ToRotation(Sample(time)); }

}  // namespace engine
