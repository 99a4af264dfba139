#include "game/effects/EffectsContent.h"

#include "game/effects/FinishFireworks.h"
#include "game/effects/StageEffects.h"
#include "game/effects/WorldEffect.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"

namespace poseway {

void RegisterEffectsContent(engine::ContentRegistry& r) {
    r.Component<DustSmoke>("DustSmoke").Optional("particle", &DustSmoke::particle);
    r.Component<PickupHeart>("PickupHeart").Optional("particle", &PickupHeart::particle);
    r.Component<Fireworks>("Fireworks").Optional("particle", &Fireworks::particle);
    r.Component<SparkExplosion>("SparkExplosion").Optional("particle", &SparkExplosion::particle);
    r.Component<FinishFireworks>("FinishFireworks")
        .Field("around", &FinishFireworks::around)
        .Field("offsets", &FinishFireworks::offsets)
        .Optional("interval", &FinishFireworks::interval)
        .Optional("bursts", &FinishFireworks::bursts);
    r.Component<WorldEffect>("WorldEffect")
        .Field("dustSmokePrefab", &WorldEffect::dustSmokePrefab)
        .Field("pickupHeartPrefab", &WorldEffect::pickupHeartPrefab)
        .Field("fireworksPrefab", &WorldEffect::fireworksPrefab)
        .Field("sparkExplosionPrefab", &WorldEffect::sparkExplosionPrefab);
}

}  // namespace poseway
