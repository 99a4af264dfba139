/*
 * Rents effect instances from pools, plays them and sees that they go back. The public Show
 * methods end in the same private routine, which records in _returns how to give each instance
 * back and subscribes to its finish. An instance goes back by that notice or by ReturnAll, which
 * cancels the notice first. The four fixed pools are made in Start, or earlier if one of their
 * kinds is requested; pools for other templates are made when asked for.
 */
#include "game/effects/WorldEffect.h"

#include <algorithm>

namespace poseway {

void WorldEffect::Start() { CreatePools(); }

void WorldEffect::CreatePools() {
    // The four are made together, so the first stands for the rest. Making them again would
    // destroy pools whose instances may still be out.
    if (_dustSmokeObjectPool) return;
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
E* WorldEffect::Show(EffectPool<E>& pool, glm::vec3 position) {
    E* effect = pool.Rent();
    if (!effect) return nullptr;
    effect->Play(position);
    engine::Ref<E> instance(*effect);
    // The closure holds the pool by address, which stays put: the fixed pools are members and the
    // others sit behind unique_ptr. The handle makes it do nothing for an instance already
    // destroyed.
    auto giveBack = [owner = &pool, instance] {
        if (auto* e = instance.Get()) owner->Return(*e);
    };
    auto& playing = _returns[effect];
    playing.instance = engine::Ref<StageEffect>(*effect);
    playing.giveBack = giveBack;
    // Numbered on the first showing only: replaying instance 1 after instance 2 leaves them 1 and
    // 2.
    if (playing.shown == 0) playing.shown = ++_shows;
    playing.onFinished = effect->OnFinishedAsync().Subscribe([giveBack](const engine::rx::Unit&) { giveBack(); });
    return effect;
}

template <class E>
void WorldEffect::Show(std::optional<EffectPool<E>>& pool, glm::vec3 position) {
    // A request before the first frame still plays.
    if (!pool) CreatePools();
    Show(*pool, position);
}

StageEffect* WorldEffect::Show(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position) {
    if (!prefab) return nullptr;
    // The key is the template's address, so two templates with equal content get separate pools.
    auto& pool = _templatePools[prefab.get()];
    if (!pool) pool = std::make_unique<EffectPool<StageEffect>>(prefab, GetNode());
    return Show(*pool, position);
}

void WorldEffect::ReturnAll() {
    // Only those out of their pool now: a returned one is inactive, and must not go back twice.
    // The newest instance goes back first, in a fixed order and not the map's order of
    // addresses: the pool hands them out again in that order, and each plays its own particles.
    std::vector<std::pair<uint64_t, std::function<void()>>> out;
    for (auto& [effect, playing] : _returns) {
        auto* e = playing.instance.Get();
        if (!e || !e->GetNode().IsActiveSelf()) continue;
        // Dropped before the give-back, so that the finish notice can't return the instance as
        // well.
        playing.onFinished.Dispose();
        out.emplace_back(playing.shown, playing.giveBack);
    }
    // Instances numbered 1, 2 and 3 go back as 3, 2, 1.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& [shown, giveBack] : out) giveBack();
}

// Counts the fixed pools only; instances made for templates passed to Show are not included.
int WorldEffect::GetCreatedCount(EffectType type) const {
    switch (type) {
        case EffectType::DustSmoke: return _dustSmokeObjectPool ? _dustSmokeObjectPool->GetCreatedCount() : 0;
        case EffectType::PickupHeart: return _pickupHeartObjectPool ? _pickupHeartObjectPool->GetCreatedCount() : 0;
        case EffectType::Fireworks: return _fireworksObjectPool ? _fireworksObjectPool->GetCreatedCount() : 0;
        case EffectType::SparkExplosion:
            return _sparkExplosionObjectPool ? _sparkExplosionObjectPool->GetCreatedCount() : 0;
    }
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
    // The closures point at the pools, so they go before the pools are disposed.
    _returns.clear();
    if (_dustSmokeObjectPool) _dustSmokeObjectPool->Dispose();
    if (_pickupHeartObjectPool) _pickupHeartObjectPool->Dispose();
    if (_fireworksObjectPool) _fireworksObjectPool->Dispose();
    if (_sparkExplosionObjectPool) _sparkExplosionObjectPool->Dispose();
    for (auto& [prefab, pool] : _templatePools) pool->Dispose();
}

}  // namespace poseway
