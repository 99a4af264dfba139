/*
 * Queues injected pointer input and, in the Input hook, turns it into handler calls on overlay
 * nodes. Each event updates its pointer's state, raycasts where needed, and a press or release
 * climbs from the hit node to the nearest one with a fitting active handler. A press fixes the
 * press and drag nodes; later drag and up calls go to those, wherever the pointer is by then. They
 * are held by Ref, since a handler may destroy them between events.
 */
#include "engine/ui/EventSystem.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

namespace {

template <class... H>
bool HasHandler(const Node& node) {
    for (auto& c : node.GetAllComponents())
        if (((dynamic_cast<H*>(c.get()) != nullptr) || ...) && c->IsActiveAndEnabled()) return true;
    return false;
}

// The nearest node at or above `from` with an active handler of any of H.
template <class... H>
Node* FindHandler(Node* from) {
    for (Node* n = from; n; n = n->GetParent())
        if (HasHandler<H...>(*n)) return n;
    return nullptr;
}

// Calls every active handler H on `node`. Handlers may change the tree, so
// they are gathered first and checked again before each call.
template <class H, class F>
void Execute(Node* node, F call) {
    if (!node || !node->IsActiveInHierarchy()) return;
    std::vector<Ref<Component>> handlers;
    for (auto& c : node->GetAllComponents())
        if (dynamic_cast<H*>(c.get())) handlers.emplace_back(c.get());
    for (auto& ref : handlers) {
        Component* c = ref.Get();
        if (c && c->IsActiveAndEnabled()) call(*dynamic_cast<H*>(c));
    }
}

}  // namespace

EventSystem::EventSystem(World& world) : _world(world) {
    _hook = world.AddHook(
        FrameHook::Input, [this] { Deliver(); }, kInputHookOrder);
}

void EventSystem::InjectPointerDown(int pointerId, const glm::vec2& p) {
    _queue.push_back({InputKind::Down, pointerId, p});
}

void EventSystem::InjectPointerMove(int pointerId, const glm::vec2& p) {
    _queue.push_back({InputKind::Move, pointerId, p});
}

void EventSystem::InjectPointerUp(int pointerId, const glm::vec2& p) {
    _queue.push_back({InputKind::Up, pointerId, p});
}

bool EventSystem::IsPointerDown(int pointerId) const {
    auto it = _pointers.find(pointerId);
    return it != _pointers.end() && it->second.pressed;
}

RaycastResult EventSystem::Raycast(const glm::vec2& screenPosition) {
    // Collected afresh for each raycast, because handlers of an earlier event in the same queue
    // may have moved or removed graphics.
    _walk.Collect(_world, _items);
    for (auto it = _items.rbegin(); it != _items.rend(); ++it) {
        if (!it->graphic->raycastTarget || !it->blocksRaycasts) continue;
        if (it->frame.GetScreenRect().Contains(screenPosition)) return RaycastResult(it->graphic, screenPosition);
    }
    return RaycastResult(nullptr, screenPosition);
}

void EventSystem::Deliver() {
    // Handlers that inject wait for the next frame.
    auto queue = std::move(_queue);
    // A moved-from vector has no guaranteed content, so it is emptied before handlers can inject
    // into it.
    _queue.clear();
    for (auto& e : queue) {
        if (_onDeliver) _onDeliver(e);
        switch (e.kind) {
            case InputKind::Down: Down(e.pointerId, e.position); break;
            case InputKind::Move: Move(e.pointerId, e.position); break;
            case InputKind::Up: Up(e.pointerId, e.position); break;
        }
    }
}

EventSystem::PointerState& EventSystem::Track(int pointerId, const glm::vec2& position) {
    // The entry outlives the release, so only an id's first event has its delta set to zero; later
    // ones measure from its last position.
    auto [it, added] = _pointers.try_emplace(pointerId);
    PointerEventData& d = it->second.data;
    d._pointerId = pointerId;
    d._delta = added ? glm::vec2(0) : position - d._position;
    d._position = position;
    _pointerPosition = position;
    return it->second;
}

void EventSystem::Down(int pointerId, const glm::vec2& position) {
    // A press that never saw its release ends here first.
    if (IsPointerDown(pointerId)) Up(pointerId, _pointers[pointerId].data._position);
    PointerState& s = Track(pointerId, position);
    PointerEventData& d = s.data;
    d._pressPosition = position;
    d._currentRaycast = Raycast(position);
    d._pressRaycast = d._currentRaycast;
    d._dragging = false;
    s.pressed = true;
    s.eligibleForClick = true;

    Node* target = d._currentRaycast.GetNode();
    Node* press = FindHandler<IPointerDownHandler>(target);
    s.dragNode = Ref<Node>(FindHandler<IBeginDragHandler, IDragHandler, IEndDragHandler>(target));
    if (press) {
        s.pressNode = Ref<Node>(press);
        Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    } else {
        // The nearest down handler takes the press; only without one is the click handler
        // remembered, so that a click can still follow.
        s.pressNode = Ref<Node>(FindHandler<IPointerClickHandler>(target));
    }
}

void EventSystem::Move(int pointerId, const glm::vec2& position) {
    PointerState& s = Track(pointerId, position);
    PointerEventData& d = s.data;
    if (!s.pressed || d._delta == glm::vec2(0)) return;
    d._currentRaycast = Raycast(position);
    Node* drag = s.dragNode.Get();
    // With no drag handler, distance does not matter: the press stays eligible for a click if
    // released over the same node.
    if (!drag) return;
    // Measured from the press, so small moves add up: with a threshold of 10, a press at (100,
    // 100) starts dragging at (106, 108), exactly 10 away.
    if (!d._dragging && glm::length(position - d._pressPosition) >= _dragThreshold) {
        d._dragging = true;
        s.eligibleForClick = false;
        Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // A press on something else than the drag handler ends when the drag takes over.
        Node* press = s.pressNode.Get();
        if (press && press != drag) {
            Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
            s.pressNode.Reset();
        }
    }
    // Read from the Ref again, as the begin handler may have destroyed the node. The move that
    // starts a drag also delivers the first OnDrag.
    if (d._dragging) Execute<IDragHandler>(s.dragNode.Get(), [&](IDragHandler& h) { h.OnDrag(d); });
}

void EventSystem::Up(int pointerId, const glm::vec2& position) {
    PointerState& s = Track(pointerId, position);
    PointerEventData& d = s.data;
    if (!s.pressed) return;
    d._currentRaycast = Raycast(position);
    // Cleared before the handlers below run, so IsPointerDown is already false inside OnPointerUp.
    s.pressed = false;

    Node* press = s.pressNode.Get();
    Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    Node* releasedOn = FindHandler<IPointerClickHandler>(d._currentRaycast.GetNode());
    // A click needs the same node at press and release. A node that took the press but has no
    // active click handler gets none, and neither does a clickable parent.
    if (press && press == releasedOn && s.eligibleForClick)
        Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    if (d._dragging) Execute<IEndDragHandler>(s.dragNode.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(d); });

    d._dragging = false;
    s.eligibleForClick = false;
    s.pressNode.Reset();
    s.dragNode.Reset();
}

}  // namespace engine
