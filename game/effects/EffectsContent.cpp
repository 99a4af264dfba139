/*
 * Tells the content registry which effect components exist, under which names their fields are
 * read, and which limits the values must keep. Each chain ties a quoted name to a member of the
 * component, and a limit such as Above or AtLeast belongs to the field named just before it. The
 * quoted names are a contract with the content, apart from the C++ names: changing one means
 * changing the content that uses it.
 */
#include "game/effects/EffectsContent.h"

#include "game/effects/EventAnswer.h"
#include "game/effects/EventAnswers.h"
#include "game/effects/FinishFireworks.h"
#include "game/effects/StageEffects.h"
#include "game/effects/WorldEffect.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/particles/ParticleSystem.h"

namespace poseway {

void RegisterEffectsContent(engine::ContentRegistry& r) {
    r.Component<DustSmoke>("DustSmoke").Optional("particle", &DustSmoke::particle);
    r.Component<PickupHeart>("PickupHeart").Optional("particle", &PickupHeart::particle);
    r.Component<Fireworks>("Fireworks").Optional("particle", &Fireworks::particle);
    r.Component<SparkExplosion>("SparkExplosion").Optional("particle", &SparkExplosion::particle);
    // The place and the offsets are plain fields, while the timing and the number of bursts may be
    // left out.
    r.Component<FinishFireworks>("FinishFireworks")
        .Field("around", &FinishFireworks::around)
        .Field("offsets", &FinishFireworks::offsets)
        .Optional("interval", &FinishFireworks::interval)
        .Optional("bursts", &FinishFireworks::bursts);
    // The four prefabs, one for each EffectType, are not optional, unlike the particle of the
    // effects above.
    r.Component<WorldEffect>("WorldEffect")
        .Field("dustSmokePrefab", &WorldEffect::dustSmokePrefab)
        .Field("pickupHeartPrefab", &WorldEffect::pickupHeartPrefab)
        .Field("fireworksPrefab", &WorldEffect::fireworksPrefab)
        .Field("sparkExplosionPrefab", &WorldEffect::sparkExplosionPrefab);
    // Any other pooled effect, such as the answers' bursts.
    r.Component<StageEffect>("StageEffect").Optional("particle", &StageEffect::particle);
    // All of it may be left out, so an answer states just what it needs. Scale and word time must
    // be above zero, while the punch and the shake accept zero; the punch stops at 20 degrees and
    // the shake at 2. A punchDegrees of 25 is outside its range, 0 and 20 are both inside.
    r.Component<EventAnswer>("EventAnswer")
        .Optional("words", &EventAnswer::words)
        .Optional("offWord", &EventAnswer::offWord)
        .Optional("wordColor", &EventAnswer::wordColor)
        .Optional("offWordColor", &EventAnswer::offWordColor)
        .Optional("wordScale", &EventAnswer::wordScale)
        .Above(0)
        .Optional("wordOffset", &EventAnswer::wordOffset)
        .Optional("burstOffset", &EventAnswer::burstOffset)
        .Optional("wordRise", &EventAnswer::wordRise)
        .Optional("wordSeconds", &EventAnswer::wordSeconds)
        .Above(0)
        .Optional("punchDegrees", &EventAnswer::punchDegrees)
        .AtLeast(0)
        .AtMost(20)
        .Optional("punchSeconds", &EventAnswer::punchSeconds)
        .AtLeast(0)
        .Optional("shake", &EventAnswer::shake)
        .AtLeast(0)
        .AtMost(2)
        .Optional("shakeSeconds", &EventAnswer::shakeSeconds)
        .AtLeast(0)
        .Optional("growth", &EventAnswer::growth)
        .AtLeast(0)
        .Optional("maxStreak", &EventAnswer::maxStreak)
        .AtLeast(1);
    // The four answers are templates, each tied to the EventAnswer component registered above;
    // cleanWithin alone is optional and may be zero but not negative.
    r.Component<EventAnswers>("EventAnswers")
        .Field("wallPass", &EventAnswers::wallPass)
        .TemplateWith<EventAnswer>()
        .Field("mateWon", &EventAnswers::mateWon)
        .TemplateWith<EventAnswer>()
        .Field("followerDown", &EventAnswers::followerDown)
        .TemplateWith<EventAnswer>()
        .Field("hit", &EventAnswers::hit)
        .TemplateWith<EventAnswer>()
        .Optional("cleanWithin", &EventAnswers::cleanWithin)
        .AtLeast(0);
}

}  // namespace poseway
