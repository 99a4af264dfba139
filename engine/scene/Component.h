#pragma once
// Components give nodes behaviour. Lifecycle, in this order: Awake when the
// component first exists on an active node; OnEnable each time it becomes
// active and enabled; Start once, before its first frame; per-frame
// callbacks; OnDisable; OnDestroy. Only a component that declares
// Update, LateUpdate or FixedUpdate is called every frame for it.
#include "engine/core/Handle.h"
#include "engine/rx/Subject.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Node.h"
#include "engine/tasks/Cancellation.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine {

class World;

class Component : public Object {
public:
    ~Component() override;

    Node& GetNode() const { return *_node; }
    World& GetWorld() const;

    bool IsEnabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return _started; }

    template <class T>
    T* GetComponent() const;

    // Fires when this component (or its node) is destroyed.
    CancellationToken GetDestroyToken();
    // Subscriptions that end with this component.
    rx::SubscriptionBag& GetBag() { return _bag; }
    // Fires after each OnDisable, also the one that comes with destruction.
    rx::Observable<rx::Unit> OnDisableAsObservable();

    struct Callbacks {
        void (*update)(Component&) = nullptr;
        void (*lateUpdate)(Component&) = nullptr;
        void (*fixedUpdate)(Component&) = nullptr;
    };
    const Callbacks& GetCallbacks() const { return _callbacks; }

    template <class T>
    void BindCallbacks() {
        if constexpr (requires(T & t) { t.Update(); })
            _callbacks.update = [](Component& c) { static_cast<T&>(c).Update(); };
        if constexpr (requires(T & t) { t.LateUpdate(); })
            _callbacks.lateUpdate = [](Component& c) { static_cast<T&>(c).LateUpdate(); };
        if constexpr (requires(T & t) { t.FixedUpdate(); })
            _callbacks.fixedUpdate = [](Component& c) { static_cast<T&>(c).FixedUpdate(); };
    }

protected:
    Component() = default;
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Node;
    friend class World;
    template <class T>
    friend T* ComponentCast(Component* c);
    Node* _node = nullptr;
    int _typeNumber = -1;  // of its concrete type, for ComponentCast
    bool _enabled = true;
    bool _awoken = false;
    bool _enabledCalled = false;
    bool _started = false;
    bool _destroying = false;
    Callbacks _callbacks;
    std::unique_ptr<CancellationSource> _destroySource;
    rx::SubscriptionBag _bag;
    std::unique_ptr<rx::Subject<rx::Unit>> _onDisable;
};

namespace component_detail {
// A small number for each concrete component type, from 0 in order of first use.
int TypeNumber(const std::type_info& type);

// Whether a component of one concrete type is a T, and where the T sits in it.
struct CastEntry {
    std::int32_t offset = 0;
    bool known = false, is = false;
};
// Every cast table has an entry for each type numbered so far and grows when a
// type is numbered, as its first component is attached: a cast never allocates.
bool AddCastTable(std::vector<CastEntry>& entries);

// For one looked-up type: per concrete type number, its entry.
template <class T>
struct CastTable {
    static inline std::vector<CastEntry> entries;
    static inline const bool added = AddCastTable(entries);
};

// The first cast of a component type to T: made, and written down.
template <class T>
[[gnu::noinline]] T* FirstCast(Component* c, int n);
}  // namespace component_detail

// dynamic_cast<T*> for components, made once per pair of types: the scene is
// searched by type every frame, and a failed dynamic_cast compares type names.
// Every component of one concrete type has the same layout, so the offset holds.
template <class T>
[[gnu::always_inline]] inline T* ComponentCast(Component* c) {
    if (!c) return nullptr;
    const int n = c->_typeNumber;
    const auto& entries = component_detail::CastTable<T>::entries;
    if (n < 0 || static_cast<size_t>(n) >= entries.size() || !entries[static_cast<size_t>(n)].known)
        return component_detail::FirstCast<T>(c, n);
    const auto& e = entries[static_cast<size_t>(n)];
    return e.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
}

template <class T>
T* component_detail::FirstCast(Component* c, int n) {
    // Naming it adds the table at start-up, before any type is numbered.
    (void)CastTable<T>::added;
    T* t = dynamic_cast<T*>(c);
    if (n < 0) return t;
    auto& entries = CastTable<T>::entries;
    if (static_cast<size_t>(n) >= entries.size()) entries.resize(static_cast<size_t>(n) + 1);
    auto& e = entries[static_cast<size_t>(n)];
    e.known = true;
    e.is = t != nullptr;
    if (t) e.offset = static_cast<std::int32_t>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c));
    return t;
}

template <class T>
T* Component::GetComponent() const {
    return _node->GetComponent<T>();
}

}  // namespace engine
