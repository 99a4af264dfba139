#pragma once
// The lateral frame of a course: its two edges and the tolerance within
// which a lateral place counts as the right one.
#include <glm/glm.hpp>

namespace poseway {

class LevelHorizontalInfo {
public:
    // The empty frame of a record not yet filled in.
    LevelHorizontalInfo() = default;
    LevelHorizontalInfo(const glm::vec3& leftEdge, const glm::vec3& rightEdge)
        : _leftEdge(leftEdge),
          _rightEdge(rightEdge),
          _thresholdX((rightEdge.x - leftEdge.x) * 0.1f),
          _thresholdRatio(0.1f) {}

    const glm::vec3& LeftEdge() const { return _leftEdge; }
    const glm::vec3& RightEdge() const { return _rightEdge; }
    float ThresholdX() const { return _thresholdX; }
    float ThresholdRatio() const { return _thresholdRatio; }
    float Length() const { return _rightEdge.x - _leftEdge.x; }

    float HorizontalRatio(const glm::vec3& position) const {
        float r = (position.x - _leftEdge.x) / (_rightEdge.x - _leftEdge.x);
        return r < 0 ? 0.0f : (r > 1 ? 1.0f : r);
    }
    bool IsOverLeft(float x) const { return x < _leftEdge.x; }
    bool IsOverRight(float x) const { return x > _rightEdge.x; }
    float LerpX(float t) const {
        t = t < 0 ? 0.0f : (t > 1 ? 1.0f : t);
        return _leftEdge.x + t * (_rightEdge.x - _leftEdge.x);
    }

    bool operator==(const LevelHorizontalInfo&) const = default;

private:
    glm::vec3 _leftEdge{0};
    glm::vec3 _rightEdge{0};
    float _thresholdX = 0;
    float _thresholdRatio = 0;
};

}  // namespace poseway
