/*
 * Ties the names used in content to ParticleSystem's public fields and to the two emission shapes.
 * The component is registered as one chained expression, in which a limit such as Above or AtMost
 * belongs to the field named just before it. Inserting a field between another field and its limit
 * would therefore move the limit.
 */
#include "engine/particles/Particles.h"

#include "engine/content/ContentRegistry.h"
#include "engine/content/FieldCodec.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterParticlesContent(ContentRegistry& r) {
    r.Enum<ParticleShape>({{"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
    // Above(0) refuses 0 and AtLeast(0) accepts it: a duration of 0 is an error, while a
    // burstCount of 0 is a system without a burst.
    r.Component<ParticleSystem>("ParticleSystem")
        .Optional("material", &ParticleSystem::material)
        .Optional("duration", &ParticleSystem::duration)
        .Above(0)
        .Optional("looping", &ParticleSystem::looping)
        .Optional("playOnAwake", &ParticleSystem::playOnAwake)
        .Optional("startLifetime", &ParticleSystem::startLifetime)
        .Above(0)
        .Optional("startSpeed", &ParticleSystem::startSpeed)
        .Optional("startSize", &ParticleSystem::startSize)
        .Optional("sizeVariation", &ParticleSystem::sizeVariation)
        .Optional("endSize", &ParticleSystem::endSize)
        .Optional("startColor", &ParticleSystem::startColor)
        .Optional("endColor", &ParticleSystem::endColor)
        .Optional("gravity", &ParticleSystem::gravity)
        .Optional("burstCount", &ParticleSystem::burstCount)
        .AtLeast(0)
        .Optional("rateOverTime", &ParticleSystem::rateOverTime)
        .AtLeast(0)
        .Optional("shape", &ParticleSystem::shape)
        .Optional("radius", &ParticleSystem::radius)
        .Optional("coneAngle", &ParticleSystem::coneAngle)
        .Optional("maxParticles", &ParticleSystem::maxParticles)
        // Every particle is simulated and drawn each frame.
        .AtLeast(0)
        .AtMost(100000)
        .Optional("seed", &ParticleSystem::seed);
}

}  // namespace engine
