#pragma once
// The world: the scene tree, its clock, random numbers, frame tasks and the
// facilities attached to it (physics, rendering, tweens, input), and the
// frame loop that runs one frame per call and never blocks.
//
// One frame, in this order:
//   1. Input hooks (platform and pointer events; UI callbacks run here)
//   2. Fixed steps for the elapsed scaled time: FixedUpdate callbacks, the
//      fixed-step tasks, then FixedStep hooks (physics and trigger entries)
//   3. Start of the components created since the last frame, and of those
//      their Start creates, up to kStartRounds generations
//   4. Update callbacks, Update-phase tasks, Update hooks (streams, tweens)
//   5. LateUpdate callbacks, LateUpdate-phase tasks, LateUpdate hooks
//   6. Render hooks
//   7. Destructions requested for the end of the frame
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/rx/CallbackList.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"
#include "engine/tasks/TaskScheduler.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace engine {

// The phases of a frame that take hooks, in the order they run.
enum class FrameHook { Input, FixedStep, Update, LateUpdate, Render };

// A facility attached to a world: physics, renderer, tween runner, ...
class WorldModule {
public:
    virtual ~WorldModule() = default;
};

class World {
public:
    // Generations of components created by Start that still start in the same frame; a Start
    // that always creates another must not hang the frame, so the rest start in the next.
    static constexpr int kStartRounds = 16;

    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    Random& GetRandom() { return _random; }
    TaskScheduler& GetTasks() { return *_tasks; }

    // The invisible root; every scene node is below it.
    Node& GetRoot() { return *_root; }
    Node& CreateNode(std::string name, Node* parent = nullptr);

    // Destroys at the end of the frame.
    void Destroy(Node& node);
    void Destroy(Component& component);
    // Destroys at once (children before parents).
    void DestroyImmediate(Node& node);
    void DestroyImmediate(Component& component);

    // While a batch is open, new components wait to awake until it ends, so
    // that a template's fields and references are all set first. Batches nest.
    void BeginBatch() { ++_batchDepth; }
    void EndBatch();

    // Runs one frame of `unscaledDelta` seconds (scaled by the clock).
    // Without `render` the Render hooks are left out: a driver that runs
    // several simulation steps per displayed frame renders only the last.
    void Step(float unscaledDelta, bool render = true);
    // Runs the Render hooks alone, for a displayed frame that needed no step.
    void Render() { RunHooks(FrameHook::Render); }
    // Number of frames run.
    int64_t GetFrameCount() const { return _time.GetFrameCount(); }

    // Calls `f` in the phase every frame, lower `order` first, until the subscription ends;
    // one ended during the phase is not called afterwards. Ending it after the world is gone is safe.
    rx::Subscription AddHook(FrameHook hook, std::function<void()> f, int order = 0);

    template <class M>
    M* GetModule() const {
        auto it = _modules.find(typeid(M));
        return it == _modules.end() ? nullptr : static_cast<M*>(it->second.get());
    }
    // Attaches a module, or returns the one attached (then `args` go unused).
    // `Made` is M or an implementation of it, made by Made::Create(world, args...)
    // where it has one, else by its constructor, given the world first when it
    // takes one. Hooks of one phase and order run in the order added, and
    // modules go in the reverse order of attaching: the order of calls matters.
    template <class M, class Made = M, class... Args>
    M& AttachModule(Args&&... args) {
        if (M* found = GetModule<M>()) return *found;
        std::unique_ptr<M> made;
        if constexpr (requires { Made::Create(*this, std::forward<Args>(args)...); })
            made = Made::Create(*this, std::forward<Args>(args)...);
        else if constexpr (std::is_constructible_v<Made, World&, Args...>)
            made = std::make_unique<Made>(*this, std::forward<Args>(args)...);
        else
            made = std::make_unique<Made>(std::forward<Args>(args)...);
        M& ref = *made;
        _moduleOrder.push_back(typeid(M));
        _modules[typeid(M)] = std::move(made);
        return ref;
    }

    // The components of a type in the scene, depth first; those on inactive
    // nodes only when asked, as with Node::GetComponentsInChildren.
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) {
        return _root->GetComponentsInChildren<T>(includeInactive);
    }
    template <class T, class F>
    void ForEachComponent(F&& f, bool includeInactive = false) {
        _root->ForEachComponentInChildren<T>(f, includeInactive);
    }
    template <class T>
    T* FindComponent(bool includeInactive = false) {
        return _root->GetComponentInChildren<T>(includeInactive);
    }

    // Counts changes of a node's parent, the only change that reorders nodes already in the scene,
    // so that a list kept in scene order knows when to sort again.
    uint64_t GetHierarchyVersion() const { return _hierarchyVersion; }

    // Lifecycle, called by nodes and components.
    void OnComponentAttached(Component& c);
    void OnParentChanged() { ++_hierarchyVersion; }
    void OnActiveChanged(Node& node, bool wasActive);
    void OnEnabledChanged(Component& c);

private:
    struct Updatable {
        Ref<Component> ref;
        void (*fn)(Component&);
    };

    void Awake(Component& c);
    void TryEnable(Component& c);
    void Disable(Component& c);
    void RunUpdatables(std::vector<Updatable>& list);
    void RunHooks(FrameHook kind);
    void StartPending();
    void DestroyNodeNow(Node& node);
    void DestroyComponentNow(Component& c, bool detach);
    void FlushDestroyQueue();

    Time _time;
    Random _random;
    std::unique_ptr<TaskScheduler> _tasks;
    std::unique_ptr<Node> _root;
    std::map<std::type_index, std::unique_ptr<WorldModule>> _modules;
    std::vector<std::type_index> _moduleOrder;
    std::array<rx::CallbackList<>, static_cast<size_t>(FrameHook::Render) + 1> _hooks;
    int _batchDepth = 0;
    uint64_t _hierarchyVersion = 0;
    std::vector<Ref<Component>> _batched;
    std::vector<Ref<Component>> _pendingStart;
    std::vector<Updatable> _update, _lateUpdate, _fixedUpdate;
    std::vector<Ref<Node>> _destroyNodes;
    std::vector<Ref<Component>> _destroyComponents;
    // Destroyed at once but freed at the end of the frame: a caller up the stack
    // (an Awake that destroys its own node) may still hold them.
    std::vector<std::unique_ptr<Node>> _deadNodes;
    std::vector<std::unique_ptr<Component>> _deadComponents;
    bool _tearingDown = false;
};

}  // namespace engine
