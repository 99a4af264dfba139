#pragma once
// The scene's player of pooled world effects.
#include "game/effects/EffectPool.h"
#include "game/effects/EffectType.h"

#include "engine/content/Template.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>
#include <optional>
#include <unordered_map>

namespace poseway {

// Plays pooled world effects: one pool per kind, instances are children of
// this node and go back to their pool when they finish.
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

    // Instances made so far of each kind, for tests and tools; 0 before Start.
    int GetCreatedCount(EffectType type) const;
    int GetIdleCount(EffectType type) const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    template <class E>
    void Show(std::optional<EffectPool<E>>& pool, glm::vec3 position);
    void CreatePools();

    std::optional<DustSmokeObjectPool> _dustSmokeObjectPool;
    std::optional<PickupHeartObjectPool> _pickupHeartObjectPool;
    std::optional<FireworksObjectPool> _fireworksObjectPool;
    std::optional<SparkExplosionObjectPool> _sparkExplosionObjectPool;
    // The return-to-pool subscription of each instance out of its pool.
    std::unordered_map<const StageEffect*, engine::rx::Subscription> _returns;
};

}  // namespace poseway
