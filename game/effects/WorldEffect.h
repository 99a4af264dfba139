#pragma once
// The scene's player of pooled world effects.
#include "game/effects/EffectPool.h"
#include "game/effects/EffectType.h"

#include "engine/content/Template.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace poseway {

// Plays pooled world effects: one pool per kind, and one per other effect
// template asked for; instances are children of this node and go back to
// their pool when they finish, or all at once when a new level starts.
class WorldEffect : public engine::Component {
public:
    std::shared_ptr<const engine::Template> dustSmokePrefab;
    std::shared_ptr<const engine::Template> pickupHeartPrefab;
    std::shared_ptr<const engine::Template> fireworksPrefab;
    std::shared_ptr<const engine::Template> sparkExplosionPrefab;

    void ShowDustSmoke(glm::vec3 position);
    void ShowPickupHeart(glm::vec3 position);
    void ShowFireworks(glm::vec3 position);
    void ShowSparkExplosion(glm::vec3 position);
    // Any effect template, pooled by template; none when it cannot be played.
    StageEffect* Show(const std::shared_ptr<const engine::Template>& prefab, glm::vec3 position);
    // Ends every effect still playing, particles and all, back into its pool.
    void ReturnAll();

    // Instances made so far of each kind, for tests and tools; 0 before Start.
    int GetCreatedCount(EffectType type) const;
    int GetIdleCount(EffectType type) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    template <class E>
    E* Show(EffectPool<E>& pool, glm::vec3 position);
    template <class E>
    void Show(std::optional<EffectPool<E>>& pool, glm::vec3 position);
    void CreatePools();

    struct Playing {
        engine::Ref<StageEffect> instance;
        std::function<void()> giveBack;
        engine::rx::Subscription onFinished;
        uint64_t shown = 0;  // when it first came out, so they go back in an order that repeats
    };

    std::optional<DustSmokeObjectPool> _dustSmokeObjectPool;
    std::optional<PickupHeartObjectPool> _pickupHeartObjectPool;
    std::optional<FireworksObjectPool> _fireworksObjectPool;
    std::optional<SparkExplosionObjectPool> _sparkExplosionObjectPool;
    std::map<const engine::Template*, std::unique_ptr<EffectPool<StageEffect>>> _templatePools;
    // Each instance that has been out of its pool, with how it goes back.
    std::unordered_map<const StageEffect*, Playing> _returns;
    uint64_t _shows = 0;
};

}  // namespace poseway
