/*
 * Gives the body model a small rhythmic rib motion and pushes it over when it becomes a ragdoll.
 * Awake collects the rigidbodies and rib nodes and records where the ribs rest. Update offsets
 * from those rest positions, so the motion does not drift.
 */
#include "game/actors/player/PlayerModel.h"

#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"

#include <cmath>

namespace poseway {

void PlayerModel::Awake() {
    for (auto* body : GetNode().GetComponentsInChildren<engine::Rigidbody>(true)) _rigidbodies.emplace_back(body);
    for (auto& name : ribMuscleNames)
        if (auto* n = GetNode().FindDescendant(name)) ribMuscles.emplace_back(n);
    // An empty reference still gets an entry, which keeps both lists matched by index.
    for (auto& m : ribMuscles) _ribMusclesInitial.push_back(m ? m->GetLocalPosition() : glm::vec3(0));
}

namespace {
// Piecewise-linear over [0, 1] through evenly spaced samples.
float Evaluate(const std::vector<float>& curve, float u) {
    if (curve.empty()) return 1;
    if (curve.size() == 1) return curve[0];
    // For samples 0, 1, 0 and u = 0.75, f is 1.5, so i is 1, t is 0.5 and the result is 0.5.
    float f = u * static_cast<float>(curve.size() - 1);
    auto i = static_cast<size_t>(std::floor(f));
    // At u = 1 there is no next sample to blend with.
    if (i >= curve.size() - 1) return curve.back();
    float t = f - static_cast<float>(i);
    return curve[i] + (curve[i + 1] - curve[i]) * t;
}
}  // namespace

void PlayerModel::Update() {
    if (ribMuscles.empty()) return;
    auto t = static_cast<float>(GetWorld().GetTime().GetTime() - GetWorld().GetTime().GetDeltaTime());
    float a = std::cos(1.234f * t);
    float b = std::sin(0.987f * t);
    // Only the fraction is kept as the phase: t = 2.5 with a = 0 gives 7.5 and then 0.5.
    float u = t * (3 + 0.1f * a);
    u -= std::floor(u);
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    float e = (0.04f + 0.01f * b) * Evaluate(ribMuscleCurve, u);
    for (size_t i = 0; i < ribMuscles.size() && i < _ribMusclesInitial.size(); ++i)
        if (auto* m = ribMuscles[i].Get()) m->SetLocalPosition(_ribMusclesInitial[i] + e * glm::vec3(0, 1, 0));
}

void PlayerModel::ToRagdoll() {
    if (auto* animator = bodyAnimator.Get()) animator->SetEnabled(false);
    float x = GetNode().GetPosition().x;
    // The sideways push points back towards x = 0 and grows with distance: at x = 0.5 the impulse
    // is (-10, 25, -10).
    for (auto& ref : _rigidbodies)
        if (auto* body = ref.Get()) body->AddImpulse({-20 * x, 25, -10});
}

}  // namespace poseway
