/*
 * Simulates particles on the CPU and hands them to the billboard renderer. Awake seeds the
 * generator that Emit draws from. Each Update passes the frame's scaled delta to Simulate, which
 * ages and moves the live particles, removes the expired ones and then, while playing, emits new
 * ones from bursts and a steady rate. GetBillboards turns what is alive into sprites. Stopping
 * ends emission only, so particles already out live on until they expire or are cleared.
 */
#include "engine/particles/ParticleSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/World.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

void ParticleSystem::Awake() {
    static uint32_t systems = 0;
    // Without a seed, each system takes the next multiple of the constant, so systems awakened in
    // the same run start from different states.
    _state = seed != 0 ? static_cast<uint32_t>(seed) : 0x9E3779B9u * ++systems;
    // Xorshift never leaves zero, so a zero state would make every draw 0.
    if (_state == 0) _state = 1;
}

void ParticleSystem::OnEnable() {
    BillboardRenderer::OnEnable();
    if (playOnAwake) {
        // Rewinding arms the burst even if the system is already playing, in which case Play
        // returns at once.
        SetTime(0);
        Play();
    }
}

void ParticleSystem::OnDisable() {
    BillboardRenderer::OnDisable();
    Stop();
    Clear();
    _time = 0;
}

void ParticleSystem::Play() {
    if (_playing) return;
    _playing = true;
    // Resuming part way through a cycle does not repeat the burst.
    if (_time <= 0) _burstDue = true;
}

void ParticleSystem::Stop() { _playing = false; }

void ParticleSystem::Clear() {
    _particles.clear();
    _emitDebt = 0;
}

void ParticleSystem::SetTime(float time) {
    _time = std::max(0.0f, time);
    if (_time == 0) _burstDue = true;
}

float ParticleSystem::Random01() {
    // xorshift32: cheap, and a system with a seed repeats itself exactly.
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    // The upper 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(_state >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::Emit(int count) {
    const Node& node = GetNode();
    glm::vec3 origin = node.GetPosition();
    glm::quat rotation = node.GetRotation();
    for (int i = 0; i < count && static_cast<int>(_particles.size()) < maxParticles; ++i) {
        glm::vec3 dir;
        if (shape == ParticleShape::Cone) {
            // The square root keeps directions from crowding around the axis, which is the node's
            // local +Y.
            float a = glm::radians(coneAngle) * std::sqrt(Random01()), phi = Random01() * glm::two_pi<float>();
            dir = rotation * glm::vec3(std::sin(a) * std::cos(phi), std::cos(a), std::sin(a) * std::sin(phi));
        } else {
            // An even draw of the height z spreads directions evenly over the sphere.
            float z = Random01() * 2 - 1, phi = Random01() * glm::two_pi<float>(), r = std::sqrt(1 - z * z);
            dir = glm::vec3(r * std::cos(phi), z, r * std::sin(phi));
        }
        Particle p;
        // Every draw advances the shared state, so adding or reordering draws changes what a given
        // seed produces.
        p.position = origin + dir * radius * Random01();
        p.velocity = dir * startSpeed;
        p.age = 0;
        // The floor keeps the division by lifetime in GetBillboards away from zero.
        p.lifetime = std::max(startLifetime, 1e-3f);
        // A variation of 0.2 gives sizes from 0.8 to 1.2 times the start size.
        p.size = startSize * (1 + sizeVariation * (Random01() * 2 - 1));
        p.rotation = Random01() * glm::two_pi<float>();
        p.spin = (Random01() * 2 - 1) * 2;
        _particles.push_back(p);
    }
}

void ParticleSystem::Update() { Simulate(GetWorld().GetTime().GetDeltaTime()); }

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    for (auto& p : _particles) {
        p.age += dt;
        p.velocity.y -= 9.81f * gravity * dt;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    // Expired particles go before new ones are emitted, which frees their room under maxParticles.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });
    if (!_playing) return;

    if (_burstDue) {
        _burstDue = false;
        Emit(burstCount);
    }
    float cycle = std::max(duration, 1e-3f);
    float before = _time;
    _time += dt;
    // Fractions of a particle carry over: a rate of 10 over 0.25 s adds 2.5, of which 2 are
    // emitted and 0.5 waits.
    _emitDebt += rateOverTime * (std::min(_time, cycle) - std::min(before, cycle));
    if (_emitDebt >= 1) {
        int n = static_cast<int>(_emitDebt);
        _emitDebt -= static_cast<float>(n);
        Emit(n);
    }
    if (_time >= cycle) {
        if (looping) {
            // The overshoot carries into the next cycle: with a cycle of 2 s, a time of 2.1
            // becomes 0.1.
            _time = std::fmod(_time, cycle);
            Emit(burstCount);
        } else {
            // The clock rests at the end, above zero, so a new run with its burst needs the time
            // set back to 0 before Play.
            _time = cycle;
            _playing = false;
        }
    }
}

void ParticleSystem::GetBillboards(std::vector<Billboard>& out) {
    for (const auto& p : _particles) {
        // The life fraction blends size and colour. endSize is a factor on the particle's own
        // size, so 0.5 gives three quarters of it at half life.
        float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
        out.push_back(
            {p.position, p.size * (1 + (endSize - 1) * t), startColor + (endColor - startColor) * t, p.rotation});
    }
}

}  // namespace engine
