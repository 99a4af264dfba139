#pragma once
// Particles: short bursts and streams of camera-facing quads (dust, hearts,
// fireworks, sparks) simulated on the frame's scaled time and drawn by the
// renderer. Not a physics system: particles do not collide.
// This header registers ParticleSystem with the content loader.
namespace engine {

class ContentRegistry;

void RegisterParticlesContent(ContentRegistry& registry);

}  // namespace engine
