#pragma once
// An axis-aligned rectangle (x, y, width, height) with y up: the overlay's
// rectangles, screen areas and the safe area. Not a general geometry type.
#include <glm/glm.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Rect() = default;
    Rect(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
    static Rect FromMinMax(const glm::vec2& min, const glm::vec2& max) {
        return Rect(min.x, min.y, max.x - min.x, max.y - min.y);
    }

    glm::vec2 GetMin() const { return {x, y}; }
    glm::vec2 GetMax() const { return {x + width, y + height}; }
    glm::vec2 GetSize() const { return {width, height}; }
    glm::vec2 GetCenter() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges count as inside, so a pointer on a border still hits.
    bool Contains(const glm::vec2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }

    bool operator==(const Rect&) const = default;
};

}  // namespace engine
