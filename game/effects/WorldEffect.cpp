/*
 * Turns a request for an effect into a pooled instance that plays and later returns by itself.
 * Each public show method passes its own pool to the shared Show, which rents, plays and
 * subscribes to the finished notice. The pools are made together, at Start or at the first
 * request, whichever comes first.
 */
#include "game/effects/WorldEffect.h"

namespace poseway {

void WorldEffect::Start() { CreatePools(); }

void WorldEffect::CreatePools() {
    // One pool stands for all four, since they are only ever made together; a second call changes
    // nothing.
    if (_dustSmokeObjectPool) return;
    // Built in place, because the pool's factory captures the pool's own address and a moved or
    // copied pool would keep the old one.
    _dustSmokeObjectPool.emplace(dustSmokePrefab, GetNode());
    _pickupHeartObjectPool.emplace(pickupHeartPrefab, GetNode());
    _fireworksObjectPool.emplace(fireworksPrefab, GetNode());
    _sparkExplosionObjectPool.emplace(sparkExplosionPrefab, GetNode());
}

void WorldEffect::ShowDustSmoke(glm::vec3 position) { Show(_dustSmokeObjectPool, position); }
void WorldEffect::ShowPickupHeart(glm::vec3 position) { Show(_pickupHeartObjectPool, position); }
void WorldEffect::ShowFireworks(glm::vec3 position) { Show(_fireworksObjectPool, position); }
void WorldEffect::ShowSparkExplosion(glm::vec3 position) { Show(_sparkExplosionObjectPool, position); }

template <class E>
void WorldEffect::Show(std::optional<EffectPool<E>>& pool, glm::vec3 position) {
    // A request before the first frame still plays.
    if (!pool) CreatePools();
    E* effect = pool->Rent();
    if (!effect) return;
    effect->Play(position);
    engine::Ref<E> instance(*effect);
    EffectPool<E>* owner = &*pool;
    // The handle covers an instance destroyed before it finishes. The entry stays after the return
    // and is replaced when the same instance is rented again, so the map grows with instances, not
    // with plays.
    _returns[effect] = effect->OnFinishedAsync().Subscribe([owner, instance](const engine::rx::Unit&) {
        if (auto* e = instance.Get()) owner->Return(*e);
    });
}

int WorldEffect::GetCreatedCount(EffectType type) const {
    switch (type) {
        case EffectType::DustSmoke: return _dustSmokeObjectPool ? _dustSmokeObjectPool->GetCreatedCount() : 0;
        case EffectType::PickupHeart: return _pickupHeartObjectPool ? _pickupHeartObjectPool->GetCreatedCount() : 0;
        case EffectType::Fireworks: return _fireworksObjectPool ? _fireworksObjectPool->GetCreatedCount() : 0;
        case EffectType::SparkExplosion:
            return _sparkExplosionObjectPool ? _sparkExplosionObjectPool->GetCreatedCount() : 0;
    }
    // A value outside the enum counts as 0.
    return 0;
}

int WorldEffect::GetIdleCount(EffectType type) const {
    switch (type) {
        case EffectType::DustSmoke: return _dustSmokeObjectPool ? _dustSmokeObjectPool->GetInactiveCount() : 0;
        case EffectType::PickupHeart: return _pickupHeartObjectPool ? _pickupHeartObjectPool->GetInactiveCount() : 0;
        case EffectType::Fireworks: return _fireworksObjectPool ? _fireworksObjectPool->GetInactiveCount() : 0;
        case EffectType::SparkExplosion:
            return _sparkExplosionObjectPool ? _sparkExplosionObjectPool->GetInactiveCount() : 0;
    }
    return 0;
}

void WorldEffect::OnDestroy() {
    // The subscriptions go first, as their handlers hold raw pointers to the pools disposed below.
    _returns.clear();
    if (_dustSmokeObjectPool) _dustSmokeObjectPool->Dispose();
    if (_pickupHeartObjectPool) _pickupHeartObjectPool->Dispose();
    if (_fireworksObjectPool) _fireworksObjectPool->Dispose();
    if (_sparkExplosionObjectPool) _sparkExplosionObjectPool->Dispose();
}

}  // namespace poseway
