#pragma once
// Pointer events for the overlay. The app injects raw pointer input (screen
// pixels, origin bottom-left, y up); in the Input frame hook the event system
// raycasts the overlay (last drawn is topmost) and delivers down, up, click,
// drag begin (past a movement threshold), drag and drag end to the handler
// interfaces of PointerHandlers.h. No hover, enter/exit, scroll or keyboard.
#include "engine/core/Handle.h"
#include "engine/scene/World.h"
#include "engine/ui/OverlayWalk.h"
#include "engine/ui/PointerEventData.h"

#include <glm/glm.hpp>

#include <functional>
#include <map>
#include <vector>

namespace engine {

class EventSystem final : public WorldModule {
public:
    // After the platform's own Input hooks, so input pumped there is delivered the same frame.
    static constexpr int kInputHookOrder = 100;

    explicit EventSystem(World& world);
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // Queued; delivered in order at the next Input hook.
    void InjectPointerDown(int pointerId, const glm::vec2& screenPosition);
    void InjectPointerMove(int pointerId, const glm::vec2& screenPosition);
    void InjectPointerUp(int pointerId, const glm::vec2& screenPosition);

    // Each raw event as it is delivered, for recording input.
    enum class InputKind { Down, Move, Up };
    struct InputEvent {
        InputKind kind;
        int pointerId;
        glm::vec2 position;
    };
    void SetOnDeliver(std::function<void(const InputEvent&)> f) { _onDeliver = std::move(f); }

    // Where the last delivered pointer event was, pressed or not (a cursor marker follows it).
    const glm::vec2& GetPointerPosition() const { return _pointerPosition; }
    bool IsPointerDown(int pointerId) const;

    // The topmost raycast target at a screen point, as the overlay stands now.
    RaycastResult Raycast(const glm::vec2& screenPosition);

    float GetDragThreshold() const { return _dragThreshold; }
    void SetDragThreshold(float pixels) { _dragThreshold = pixels; }

private:
    struct PointerState {
        PointerEventData data;
        bool pressed = false;
        bool eligibleForClick = false;
        Ref<Node> pressNode;  // gets up and click
        Ref<Node> dragNode;   // gets drag begin, drag and drag end
    };

    void Deliver();
    void Down(int pointerId, const glm::vec2& position);
    void Move(int pointerId, const glm::vec2& position);
    void Up(int pointerId, const glm::vec2& position);
    PointerState& Track(int pointerId, const glm::vec2& position);

    World& _world;
    rx::Subscription _hook;
    float _dragThreshold = 10;
    std::vector<InputEvent> _queue;
    std::function<void(const InputEvent&)> _onDeliver;
    std::map<int, PointerState> _pointers;
    glm::vec2 _pointerPosition{0};
    OverlayWalk _walk;
    std::vector<OverlayItem> _items;
};

}  // namespace engine
