#include "engine/particles/Particles.h"

#include "engine/content/ContentRegistry.h"
#include "engine/particles/ParticleSystem.h"

namespace engine {

void RegisterParticlesContent(ContentRegistry& r) {
    r.Enum<ParticleShape>({{"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone}});
    r.Component<ParticleSystem>("ParticleSystem")
        .Optional("material", &ParticleSystem::material)
        .Optional("duration", &ParticleSystem::duration)
        .Optional("looping", &ParticleSystem::looping)
        .Optional("playOnAwake", &ParticleSystem::playOnAwake)
        .Optional("startLifetime", &ParticleSystem::startLifetime)
        .Optional("startSpeed", &ParticleSystem::startSpeed)
        .Optional("startSize", &ParticleSystem::startSize)
        .Optional("sizeVariation", &ParticleSystem::sizeVariation)
        .Optional("endSize", &ParticleSystem::endSize)
        .Optional("startColor", &ParticleSystem::startColor)
        .Optional("endColor", &ParticleSystem::endColor)
        .Optional("gravity", &ParticleSystem::gravity)
        .Optional("burstCount", &ParticleSystem::burstCount)
        .Optional("rateOverTime", &ParticleSystem::rateOverTime)
        .Optional("shape", &ParticleSystem::shape)
        .Optional("radius", &ParticleSystem::radius)
        .Optional("coneAngle", &ParticleSystem::coneAngle)
        .Optional("maxParticles", &ParticleSystem::maxParticles)
        .Optional("seed", &ParticleSystem::seed);
}

}  // namespace engine
