#pragma once
// Draws the screen overlay into a DrawList2D for the renderer: every canvas,
// children after parents, siblings in order, canvases by sortOrder, with
// canvas group alpha. Builds only once a renderer has asked for the list, so
// headless runs pay nothing. Not a renderer: it issues no GL calls.
#include "engine/render/DrawList2D.h"
#include "engine/scene/World.h"
#include "engine/ui/OverlayWalk.h"

#include <memory>
#include <vector>

namespace engine {

class ITextShaper;

class Overlay final : public WorldModule {
public:
    // Before the renderer's Render hook (order 0), which draws the list.
    static constexpr int kRenderHookOrder = -100;

    explicit Overlay(World& world);
    ~Overlay() override;
    Overlay(const Overlay&) = delete;
    Overlay& operator=(const Overlay&) = delete;

    // This frame's list; built now if the Render hook has not built it yet.
    const DrawList2D& GetDrawList();
    // Fonts for text; without one, text labels draw nothing.
    void SetTextShaper(std::unique_ptr<ITextShaper> shaper);
    ITextShaper* GetTextShaper() const { return _shaper.get(); }

private:
    void Build();

    World& _world;
    rx::Subscription _hook;
    bool _wanted = false;
    int64_t _builtFrame = -1;
    DrawList2D _list;
    OverlayWalk _walk;
    std::vector<OverlayItem> _items;
    std::unique_ptr<ITextShaper> _shaper;
};

}  // namespace engine
