#pragma once
// A pool of instances of a scene component, one node each: a rented instance's
// node is active, a returned one's inactive, and Dispose destroys the idle
// nodes (at the end of the frame). An instance destroyed by anyone else is
// never handed out again; the pool makes a fresh one instead.
#include "engine/core/Handle.h"
#include "engine/pool/ObjectPool.h"
#include "engine/scene/World.h"

namespace engine {

template <class C>
class NodePool {
public:
    // `create` makes one instance, usually by instantiating a template under a parent.
    explicit NodePool(std::function<C&()> create)
        : _pool({[create = std::move(create)] { return Ref<C>(create()); },
                 [](Ref<C>& c) {
                     if (c) c->GetNode().SetActive(true);
                 },
                 [](Ref<C>& c) {
                     if (c) c->GetNode().SetActive(false);
                 },
                 [](Ref<C>& c) {
                     if (c) c->GetWorld().Destroy(c->GetNode());
                 },
                 [](const Ref<C>& c) { return static_cast<bool>(c); }}) {}

    // None only when a fresh instance destroyed itself at once.
    C* Rent() { return _pool.Rent().Get(); }
    void Return(C& instance) { _pool.Return(Ref<C>(instance)); }
    void Dispose() { _pool.Dispose(); }

    int GetCreatedCount() const { return _pool.GetCreatedCount(); }
    int GetActiveCount() const { return _pool.GetActiveCount(); }
    int GetInactiveCount() const { return _pool.GetInactiveCount(); }

private:
    ObjectPool<Ref<C>> _pool;
};

}  // namespace engine
