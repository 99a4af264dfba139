/*
 * Fills one draw list from the items of the overlay walk, in their order. The first GetDrawList
 * call switches building on; from then on the Render hook rebuilds the list, and a call in a frame
 * with no build yet builds it at once.
 */
#include "engine/ui/Overlay.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/TextShaper.h"

namespace engine {

Overlay::Overlay(World& world) : _world(world) {
    _hook = world.AddHook(
        FrameHook::Render,
        [this] {
            if (_wanted) Build();
        },
        kRenderHookOrder);
}

Overlay::~Overlay() = default;

const DrawList2D& Overlay::GetDrawList() {
    _wanted = true;
    if (_builtFrame != _world.GetFrameCount()) Build();
    return _list;
}

void Overlay::SetTextShaper(std::unique_ptr<ITextShaper> shaper) { _shaper = std::move(shaper); }

void Overlay::Build() {
    _builtFrame = _world.GetFrameCount();
    _list.Clear();
    _walk.Collect(_world, _items);
    for (auto& item : _items) {
        glm::vec4 color = item.graphic->color * item.graphic->GetTint();
        color.w *= item.alpha;
        if (color.w <= 0) continue;
        item.graphic->Fill({_list, item.frame, color, _shaper.get()});
    }
    // Comes after the last Fill, so that the text of this build falls within the shaper's frame.
    if (_shaper) _shaper->EndFrame();
}

}  // namespace engine
