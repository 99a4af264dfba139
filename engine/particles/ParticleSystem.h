#pragma once
// One particle emitter on a node: a burst at the start of each cycle and a
// steady rate, particles flying out of a sphere or a cone around the node's
// +y, ageing from start colour and size to end colour and size, pulled by
// gravity. Particles live in world space once emitted. Deactivating the node
// clears them, so that the next activation starts afresh.
#include "engine/render/BillboardRenderer.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <vector>

namespace engine {

enum class ParticleShape { Sphere, Cone };

class ParticleSystem : public BillboardRenderer {
public:
    float duration = 1;  // seconds of one cycle
    bool looping = false;
    bool playOnAwake = true;  // plays whenever the node becomes active
    float startLifetime = 1;  // seconds
    float startSpeed = 3;     // world units per second
    float startSize = 0.3f;
    float sizeVariation = 0.3f;  // start sizes spread by this fraction either way
    float endSize = 1;           // times the start size, at the end of a life
    glm::vec4 startColor{1, 1, 1, 1};
    glm::vec4 endColor{1, 1, 1, 0};
    float gravity = 0;       // in multiples of 9.81 m/s^2, downwards
    int burstCount = 10;     // at the start of every cycle
    float rateOverTime = 0;  // particles per second while the cycle runs
    ParticleShape shape = ParticleShape::Sphere;
    float radius = 0.1f;
    float coneAngle = 25;  // degrees from +y
    int maxParticles = 256;
    int seed = 0;  // 0: a different sequence for every system

    // Starts a cycle at the current playback time (kept when already playing).
    void Play();
    // Ends emission; particles in flight live on.
    void Stop();
    // Removes every particle.
    void Clear();
    bool IsPlaying() const { return _playing; }
    bool IsAlive() const { return _playing || !_particles.empty(); }
    float GetDuration() const { return duration; }
    float GetTime() const { return _time; }
    // Moves the playback time; 0 starts the cycle over, burst included.
    void SetTime(float time);
    size_t GetParticleCount() const { return _particles.size(); }

    void Update();
    // Advances by `dt` seconds (Update does this with the frame's scaled time).
    void Simulate(float dt);
    void GetBillboards(std::vector<Billboard>& out) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Particle {
        glm::vec3 position, velocity;
        float age, lifetime, size, rotation, spin;
    };
    void Emit(int count);
    float Random01();

    std::vector<Particle> _particles;
    float _time = 0;
    float _emitDebt = 0;
    bool _playing = false;
    bool _burstDue = false;
    uint32_t _state = 0;
};

}  // namespace engine
