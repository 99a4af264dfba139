#pragma once
// The root of a screen-space overlay: lays its subtree out on the Screen,
// scaling a reference resolution to the screen by width, height or between
// them, and orders overlays by sortOrder. Not a world-space panel.
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/ui/RectFrame.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class RectTransform;

class Canvas : public Component {
public:
    glm::vec2 referenceResolution{1080, 1920};
    // 0 matches the width, 1 the height, between blends them (logarithmically).
    float matchWidthOrHeight = 0;
    // Higher draws later, on top.
    int sortOrder = 0;

    float GetScaleFactor() const;
    // The whole screen, in canvas units around its centre.
    RectFrame GetFrame() const;
    // The canvas node's rectangle (added with the canvas when the node has none).
    RectTransform& GetRectTransform();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
};

// The world's enabled canvases in scene order (depth first), kept once something
// attaches it, so that the overlay's walk starts from a list and not from the
// whole scene tree. Sorted again only after the list or a node's parent changed.
class CanvasList final : public WorldModule {
public:
    // Starts with the canvases enabled so far.
    explicit CanvasList(World& world);

    void Set(Canvas& canvas, bool on);
    // Held by handles: one taken in before its OnEnable may go without an OnDisable.
    const std::vector<Ref<Canvas>>& Get();

private:
    void Sort();

    World& _world;
    std::vector<Ref<Canvas>> _items;
    bool _sorted = true;
    uint64_t _sortedAtHierarchy = 0;
};

}  // namespace engine
