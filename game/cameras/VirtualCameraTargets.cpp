/*
 * Moves the shared target node in answer to cycle messages and player move samples. The
 * subscription made in Start sets the run and fail flags, and UpdatePosition reads them to choose
 * between following the player and following its fall; in other cycles a sample moves nothing. A
 * finish at a wall goes on to FrameWallStop, which also rewrites the wall-stop camera's offsets.
 */
#include "game/cameras/VirtualCameraTargets.h"

#include "game/levels/bodypanels/BodyPanels.h"

#include "engine/physics/Ragdoll.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Node.h"
#include "engine/scene/World.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <cmath>

namespace poseway {

void VirtualCameraTargets::Start() {
    // Kept as designed, so that each wall stop scales from the same offset and the draw-back does
    // not add up from run to run.
    if (auto* camera = wallStopCamera.Get()) _wallStopOffset = camera->followOffset;
    if (!_gameStateDirector) return;
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            _isRun = message->Type() == CycleMessageType::Run;
            _isFail = message->Type() == CycleMessageType::Fail;
            // The end cameras frame the runner where it stopped, wherever that is across the course.
            bool end = message->Type() == CycleMessageType::Finish || message->Type() == CycleMessageType::Fail;
            // Comes before the wall framing, which returns early when it finds no wall and then
            // leaves the target here, on the player.
            if (auto* player = _player.Get(); end && player) PlaceOn(*player, true);
            auto* finish = dynamic_cast<const FinishMessage*>(message.get());
            if (auto* player = _player.Get(); finish && !finish->IsFinishLine() && player)
                FrameWallStop(*player, finish->BodyPanelIndex());
        })
        .AddTo(GetBag());
}

void VirtualCameraTargets::FrameWallStop(const engine::Node& player, int panelIndex) {
    auto* target = common.Get();
    if (!target) return;
    const BodyPanelRenderer* wall = nullptr;
    for (auto* panel : GetWorld().FindComponents<BodyPanelRenderer>(false))
        if (panel->PanelIndex() == panelIndex) wall = panel;
    if (!wall) return;
    glm::vec3 p = player.GetPosition();
    float hole = wall->HolePosition().x;
    target->SetPosition({(p.x + hole) * 0.5f, p.y, p.z});
    auto* camera = wallStopCamera.Get();
    auto* screen = GetWorld().GetModule<engine::Screen>();
    if (!camera || !screen || screen->GetHeight() <= 0) return;
    // How far the designed camera sees to either side of the target, at the target's distance.
    float aspect = static_cast<float>(screen->GetWidth()) / static_cast<float>(screen->GetHeight());
    float distance = glm::length(_wallStopOffset);
    // Half the width in view: the field of view is vertical, so the aspect turns half the height
    // into half the width.
    float sees = distance * std::tan(glm::radians(camera->fieldOfView) * 0.5f) * aspect;
    float needs = std::abs(p.x - hole) * 0.5f + kWallStopMargin;
    // With the runner at -1 and the hole at 2, needs is 1.5 + 1.4 = 2.9; if sees is 2, the offset
    // grows 1.45 times. The floor of 1 keeps the camera from coming closer than designed.
    float scale = std::max(1.0f, sees > 0 ? needs / sees : 1.0f);
    camera->followOffset = _wallStopOffset * scale;
    // Aimed below their middle by the angle that puts it at kWallStopHeight of the screen.
    glm::quat turn = target->GetRotation();
    glm::vec3 at = target->GetPosition(), eye = at + turn * camera->followOffset, middle = at + glm::vec3(0, 1, 0);
    glm::vec3 toMiddle = glm::normalize(middle - eye);
    glm::vec3 up = glm::normalize(glm::vec3(0, 1, 0) - toMiddle * toMiddle.y);
    // A height of 0.74 is 0.48 of the way from the centre to the top edge; at 60 degrees that
    // gives about 15.5 degrees.
    float above = std::atan((2 * kWallStopHeight - 1) * std::tan(glm::radians(camera->fieldOfView) * 0.5f));
    glm::vec3 aim = toMiddle * std::cos(above) - up * std::sin(above);
    // Turned back into the target's own frame, as the eye was found by turning followOffset out of
    // it.
    camera->lookAtOffset = glm::inverse(turn) * (eye + aim * glm::length(middle - eye) - at);
    camera->SnapToTargets();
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
    // Until the ragdoll is simulated, the target stays where the Fail put it.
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
    target->SetPosition({lateral ? p.x : 0, p.y, p.z});
}

}  // namespace poseway
