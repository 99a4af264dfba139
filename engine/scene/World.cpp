/*
 * Runs the component lifecycle, the frame loop and destruction. Attaching a component registers
 * its update callbacks, then awakes and enables it if its node is active, or defers that to the
 * end of the open batch. Enabling queues it for Start, which the next StartPending runs, and only
 * started components receive updates. Destroy merely queues; the end of Step drains the queues,
 * while DestroyImmediate ends objects at once but leaves their memory to that same point.
 */
#include "engine/scene/World.h"

#include <algorithm>

namespace engine {

World::World() : _tasks(std::make_unique<TaskScheduler>(_time)) {
    _root = std::unique_ptr<Node>(new Node(*this, "Root"));
}

// Modules go after the whole tree, so an OnDestroy can still reach them through GetModule. The
// root is ended directly because DestroyImmediate refuses it.
World::~World() {
    _tearingDown = true;
    _tasks->CancelAll();
    DestroyNodeNow(*_root);
    _root.reset();
    _deadComponents.clear();
    _deadNodes.clear();
    for (auto it = _moduleOrder.rbegin(); it != _moduleOrder.rend(); ++it) _modules.erase(*it);
}

Node& World::CreateNode(std::string name, Node* parent) {
    if (!parent) parent = _root.get();
    auto node = std::unique_ptr<Node>(new Node(*this, std::move(name)));
    Node& ref = *node;
    ref._parent = parent;
    ref._activeInHierarchy = parent->_activeInHierarchy;
    parent->_children.push_back(std::move(node));
    return ref;
}

// Callbacks are registered even for inactive components; RunUpdatables filters on every pass, so
// enabling and disabling never edits the lists.
void World::OnComponentAttached(Component& c) {
    auto& cb = c.GetCallbacks();
    if (cb.update) _update.push_back({Ref<Component>(c), cb.update});
    if (cb.lateUpdate) _lateUpdate.push_back({Ref<Component>(c), cb.lateUpdate});
    if (cb.fixedUpdate) _fixedUpdate.push_back({Ref<Component>(c), cb.fixedUpdate});
    if (_batchDepth > 0) {
        _batched.emplace_back(c);
        return;
    }
    if (c.GetNode().IsActiveInHierarchy()) {
        Awake(c);
        TryEnable(c);
    }
}

// Only the outermost call proceeds: depth 2 drops to 1 and returns, depth 1 drops to 0 and awakes.
// Components on inactive nodes are skipped here and awake when OnActiveChanged reaches them.
void World::EndBatch() {
    if (_batchDepth == 0 || --_batchDepth > 0) return;
    auto batched = std::move(_batched);
    _batched.clear();
    for (auto& ref : batched) {
        Component* c = ref.Get();
        if (!c || !c->GetNode().IsActiveInHierarchy()) continue;
        if (!c->_awoken) Awake(*c);
        TryEnable(*c);
    }
}

void World::Awake(Component& c) {
    if (c._awoken || c._destroying) return;
    c._awoken = true;
    c.Awake();
}

void World::TryEnable(Component& c) {
    if (!c._awoken || c._enabledCalled || c._destroying || !c.IsActiveAndEnabled()) return;
    // Set before the callback, so that an OnEnable which disables its own component gets a
    // matching OnDisable.
    c._enabledCalled = true;
    c.OnEnable();
    if (!c._started) _pendingStart.emplace_back(c);
}

void World::Disable(Component& c) {
    if (!c._enabledCalled) return;
    c._enabledCalled = false;
    c.OnDisable();
    if (c._onDisable) c._onDisable->OnNext({});
}

void World::OnEnabledChanged(Component& c) {
    // EndBatch looks at the enabled state itself, so a change before Awake needs no action here.
    if (_batchDepth > 0 && !c._awoken) return;
    if (c.IsActiveAndEnabled())
        TryEnable(c);
    else
        Disable(c);
}

void World::OnActiveChanged(Node& node, bool wasActive) {
    // Parents before children, so that a child's OnEnable sees its parent ready.
    auto visit = [&](auto& self, Node& n) -> void {
        // Indexed with the size read each time, because callbacks may attach components and
        // reallocate the vector.
        for (size_t i = 0; i < n._components.size(); ++i) {
            Component& c = *n._components[i];
            if (n._activeInHierarchy) {
                if (_batchDepth > 0 && !c._awoken) continue;
                Awake(c);
                TryEnable(c);
            } else {
                Disable(c);
            }
        }
        for (size_t i = 0; i < n._children.size(); ++i) {
            Node& ch = *n._children[i];
            // A child switched off by its own flag stays inactive whatever its parent does, so its
            // subtree needs no visit.
            if (ch._activeSelf) self(self, ch);
        }
    };
    visit(visit, node);
}

void World::StartPending() {
    for (int round = 0; round < kStartRounds && !_pendingStart.empty(); ++round) {
        auto pending = std::move(_pendingStart);
        _pendingStart.clear();
        for (auto& ref : pending) {
            Component* c = ref.Get();
            // A component disabled before Start is dropped here and queued again by TryEnable. One
            // toggled several times may be queued twice; the started flag lets Start run once.
            if (!c || c->_started || !c->IsActiveAndEnabled()) continue;
            c->_started = true;
            c->Start();
        }
    }
}

void World::RunUpdatables(std::vector<Updatable>& list) {
    // The size is fixed up front, so entries added by a callback wait for the next pass. Dead
    // entries are erased only after the loop, which keeps the indices valid.
    size_t n = list.size();
    bool dead = false;
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].ref.Get();
        if (!c) {
            dead = true;
            continue;
        }
        if (c->_started && c->IsActiveAndEnabled()) list[i].fn(*c);
    }
    if (dead) std::erase_if(list, [](const Updatable& u) { return !u.ref; });
}

rx::Subscription World::AddHook(FrameHook hook, std::function<void()> f, int order) {
    return _hooks[static_cast<size_t>(hook)].AddListener(std::move(f), order);
}

void World::RunHooks(FrameHook kind) { _hooks[static_cast<size_t>(kind)].Invoke(); }

void World::Step(float unscaledDelta, bool render) {
    const int fixedSteps = _time.BeginFrame(unscaledDelta);
    RunHooks(FrameHook::Input);

    // May run zero or several times a frame. It precedes StartPending, so a component gets its
    // first FixedUpdate no earlier than the frame after its Start.
    for (int i = 0; i < fixedSteps; ++i) {
        RunUpdatables(_fixedUpdate);
        _tasks->RunPhase(FramePhase::FixedStep);
        RunHooks(FrameHook::FixedStep);
        _time.AdvanceFixed();
    }

    StartPending();
    RunUpdatables(_update);
    _tasks->RunPhase(FramePhase::Update);
    RunHooks(FrameHook::Update);

    RunUpdatables(_lateUpdate);
    _tasks->RunPhase(FramePhase::LateUpdate);
    RunHooks(FrameHook::LateUpdate);

    if (render) RunHooks(FrameHook::Render);
    FlushDestroyQueue();
}

void World::Destroy(Node& node) {
    if (node._destroying || &node == _root.get()) return;
    node._destroying = true;
    _destroyNodes.emplace_back(node);
}

void World::Destroy(Component& c) {
    if (c._destroying) return;
    // The destroying flag stays clear, since DestroyImmediate would otherwise skip the component
    // when the queue is drained.
    _destroyComponents.emplace_back(c);
}

void World::FlushDestroyQueue() {
    // Repeats because an OnDestroy may request further destructions, which then end in this same
    // frame.
    while (!_destroyComponents.empty() || !_destroyNodes.empty()) {
        auto comps = std::move(_destroyComponents);
        _destroyComponents.clear();
        for (auto& r : comps)
            if (auto* c = r.Get()) DestroyImmediate(*c);
        auto nodes = std::move(_destroyNodes);
        _destroyNodes.clear();
        for (auto& r : nodes)
            if (auto* n = r.Get()) DestroyImmediate(*n);
    }
    _deadComponents.clear();
    _deadNodes.clear();
}

void World::DestroyImmediate(Node& node) {
    // Tests the ended flag rather than the destroying one, which Destroy has already set on queued
    // nodes.
    if (&node == _root.get() || node._ended) return;
    DestroyNodeNow(node);
    if (Node* parent = node._parent) {
        auto& sib = parent->_children;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& n) { return n.get() == &node; });
        if (it != sib.end()) {
            _deadNodes.push_back(std::move(*it));
            sib.erase(it);
        }
    }
}

void World::DestroyImmediate(Component& c) {
    if (c._destroying) return;
    DestroyComponentNow(c, true);
}

// Children before parents; a node's components end before the node itself.
void World::DestroyNodeNow(Node& node) {
    if (node._ended) return;
    node._destroying = true;
    node._ended = true;
    // An OnDestroy may destroy siblings at once and shrink these lists under us.
    for (size_t i = node._children.size(); i-- > 0;)
        if (i < node._children.size()) DestroyNodeNow(*node._children[i]);
    for (size_t i = node._components.size(); i-- > 0;)
        if (i < node._components.size()) DestroyComponentNow(*node._components[i], false);
    if (node._destroySource) node._destroySource->Cancel();
    node._bag.Dispose();
    node.EndLife();
}

// OnDisable comes before OnDestroy, and a component that never awoke gets neither. Without detach
// it stays in its node's list and is freed along with the node.
void World::DestroyComponentNow(Component& c, bool detach) {
    if (c._destroying) return;
    Disable(c);
    c._destroying = true;
    if (c._awoken) c.OnDestroy();
    if (c._destroySource) c._destroySource->Cancel();
    c._bag.Dispose();
    c.EndLife();
    if (detach) {
        auto& comps = c._node->_components;
        auto it = std::find_if(comps.begin(), comps.end(), [&](auto& p) { return p.get() == &c; });
        if (it != comps.end()) {
            _deadComponents.push_back(std::move(*it));
            comps.erase(it);
        }
    }
}

}  // namespace engine
