/*
 * Keeps one shared camera target in place by cycle: the cycle subscription sets two flags, and
 * each move sample reads them to choose between following the run, following the fall or holding
 * still.
 */
#include "game/cameras/VirtualCameraTargets.h"

#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"

namespace poseway {

void VirtualCameraTargets::Start() {
    if (!_gameStateDirector) return;
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            _isRun = message->Type() == CycleMessageType::Run;
            _isFail = message->Type() == CycleMessageType::Fail;
            // The end cameras frame the runner where it stopped, wherever that is across the course.
            bool end = message->Type() == CycleMessageType::Finish || message->Type() == CycleMessageType::Fail;
            // Both flags are false after a Finish, so this placement holds even while move samples
            // keep coming.
            if (auto* player = _player.Get(); end && player) PlaceOn(*player, true);
        })
        .AddTo(GetBag());
}

void VirtualCameraTargets::SetPlayerTransform(engine::Ref<engine::Node> value) {
    _player = value;
    if (auto* player = _player.Get()) PlaceOn(*player);
}

void VirtualCameraTargets::UpdatePosition() {
    auto* player = _player.Get();
    if (!player) return;
    if (_isRun)
        PlaceOn(*player);
    else if (_isFail)
        FollowFall(*player);
}

void VirtualCameraTargets::FollowFall(const engine::Node& player) {
    auto* target = common.Get();
    auto* ragdoll = player.GetComponentInChildren<engine::Ragdoll>();
    // Until the ragdoll is simulated the target rests where the Fail placed it.
    if (!target || !ragdoll || !ragdoll->IsSimulated() || ragdoll->GetBodies().empty()) return;
    auto* body = ragdoll->GetBodies().front().Get();
    if (!body) return;
    // Along the ground only, so that the view does not bob with the tumbling body.
    glm::vec3 p = body->GetNode().GetPosition();
    target->SetPosition({p.x, player.GetPosition().y, p.z});
}

void VirtualCameraTargets::PlaceOn(const engine::Node& player, bool lateral) {
    auto* target = common.Get();
    if (!target) return;
    glm::vec3 p = player.GetPosition();
    // A player at (1.5, 0, 20) gives (0, 0, 20) during the run and (1.5, 0, 20) at its end.
    target->SetPosition({lateral ? p.x : 0, p.y, p.z});
}

}  // namespace poseway
