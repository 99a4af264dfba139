#pragma once
// A pool of idle instances of one world effect.
#include "game/effects/StageEffects.h"

#include "engine/content/Template.h"
#include "engine/pool/NodePool.h"
#include "engine/scene/Node.h"

#include <memory>

namespace poseway {

// Idle instances of one effect kind, made from its template under `parent`.
template <class E>
class EffectPool {
public:
    EffectPool(std::shared_ptr<const engine::Template> prefab, engine::Node& parent)
        : _prefab(std::move(prefab)), _parent(&parent), _pool([this]() -> E& { return CreateInstance(); }) {}

    E* Rent() { return _pool.Rent(); }
    void Return(E& instance) { _pool.Return(instance); }
    void Dispose() { _pool.Dispose(); }
    int GetCreatedCount() const { return _pool.GetCreatedCount(); }
    int GetInactiveCount() const { return _pool.GetInactiveCount(); }

private:
    E& CreateInstance() {
        auto& node = engine::Instantiate(_parent->GetWorld(), *_prefab, _parent);
        if (auto* e = node.GetComponent<E>()) return *e;
        // A template without the component still plays (nothing) and pools.
        return node.AddComponent<E>();
    }

    std::shared_ptr<const engine::Template> _prefab;
    engine::Node* _parent;
    engine::NodePool<E> _pool;
};

using DustSmokeObjectPool = EffectPool<DustSmoke>;
using PickupHeartObjectPool = EffectPool<PickupHeart>;
using FireworksObjectPool = EffectPool<Fireworks>;
using SparkExplosionObjectPool = EffectPool<SparkExplosion>;

}  // namespace poseway
