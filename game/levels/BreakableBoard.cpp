/*
 * Collects the pieces' bodies and colliders in Awake, then on the first BreakDown frees the bodies
 * and starts a sequence that times the rest. FixedUpdate does the shoving while _enableForce is
 * set, EndShove clears that flag, and the last callback destroys the node. OnDestroy is the shared
 * way out, whether the sequence or something else removes the board.
 */
#include "game/levels/BreakableBoard.h"

#include "engine/scene/World.h"
#include "engine/tween/TweenRunner.h"

#include <algorithm>

namespace poseway {

namespace {
constexpr float kBoardStartForce = 16;
constexpr float kBoardForceDecay = 10;
constexpr float kBoardMaxForce = 100;
constexpr float kBoardShoveSeconds = 0.5f;
constexpr float kBoardFallSeconds = 2.0f;
}  // namespace

void BreakableBoard::Awake() {
    // Only the direct children are pieces; whatever they hold below is decoration.
    for (const auto& child : GetNode().GetChildren()) {
        if (auto* body = child->GetComponent<engine::Rigidbody>()) _rigidbodies.emplace_back(body);
        if (auto* collider = child->GetComponent<engine::Collider>()) _colliders.emplace_back(collider);
    }
    _wholeCollider = GetComponent<engine::BoxCollider>();
}

void BreakableBoard::BreakDown() {
    // A second call would otherwise start another sequence and refill the force.
    if (_isBroken) return;
    _force = kBoardStartForce;
    _isBroken = true;
    _enableForce = true;

    // Switched off before the pieces are freed, so that they do not collide with the board's own
    // outline.
    if (auto* whole = _wholeCollider.Get()) whole->SetEnabled(false);
    for (auto& ref : _rigidbodies) {
        if (auto* body = ref.Get()) {
            body->useGravity = true;
            body->isKinematic = false;
        }
    }

    // The callbacks hold `this`: OnDestroy kills the sequence before they could outlive it.
    auto sequence = GetWorld().AttachModule<engine::TweenRunner>().CreateSequence();
    sequence.AppendInterval(kBoardShoveSeconds)
        .AppendCallback([this] { EndShove(); })
        .AppendInterval(kBoardFallSeconds)
        .AppendCallback([this] { GetWorld().Destroy(GetNode()); });
    _breakDownSequence = sequence;
}

void BreakableBoard::EndShove() {
    _enableForce = false;
    // The pieces keep falling through everything once their colliders are gone.
    for (auto& ref : _colliders) {
        if (auto* collider = ref.Get()) GetWorld().Destroy(*collider);
    }
}

void BreakableBoard::FixedUpdate() {
    if (!_enableForce) return;
    // With a start of 16 and a decay of 10, the steps push with 16, then 6, then nothing: the
    // clamp stops the value, by then negative, from pulling the pieces back.
    const glm::vec3 force = glm::vec3(-1, 0, 0) * std::clamp(_force, 0.0f, kBoardMaxForce);
    for (auto& ref : _rigidbodies) {
        if (auto* body = ref.Get()) body->AddForce(force);
    }
    _force -= kBoardForceDecay;
}

void BreakableBoard::OnDestroy() {
    if (_breakDownSequence) _breakDownSequence->Kill();
}

}  // namespace poseway
