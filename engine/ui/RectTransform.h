#pragma once
// A rectangle node of the overlay: anchors in the parent's rectangle, a pivot,
// an anchored position and a size delta, in canvas units. The node's local
// position (x, y; z ignored) and local scale apply on top, around the pivot;
// its rotation is ignored. A node under a canvas without a RectTransform fills
// its parent. Layout is computed when asked, so screen changes apply at once.
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/RectFrame.h"

#include <glm/glm.hpp>

#include <array>

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 anchoredPosition{0};
    glm::vec2 sizeDelta{100};

    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    std::array<glm::vec2, 4> GetWorldCorners() const;
    // The rectangle in local units, relative to the pivot.
    Rect GetRect() const;
    // The rectangle in screen pixels.
    Rect GetScreenRect() const { return GetFrame().GetScreenRect(); }
    // A screen point (pixels, origin bottom-left) in local units relative to the
    // pivot; false when the rectangle is scaled to nothing.
    bool ScreenPointToLocalPoint(const glm::vec2& screen, glm::vec2& local) const;

    RectFrame GetFrame() const { return ComputeFrame(GetNode()); }

    // Layout of any node: the screen for a node outside every canvas.
    static RectFrame ComputeFrame(const Node& node);
    static RectFrame ComputeChildFrame(const RectFrame& parent, const Node& child);
};

}  // namespace engine
