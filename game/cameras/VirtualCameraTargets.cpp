#include "game/cameras/VirtualCameraTargets.h"

#include "engine/scene/Node.h"

namespace poseway {

void VirtualCameraTargets::Start() {
    if (!_gameStateDirector) return;
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) {
            _isRun = message->Type() == CycleMessageType::Run;
            // The end cameras frame the runner where it stopped, wherever that is across the course.
            bool end = message->Type() == CycleMessageType::Finish || message->Type() == CycleMessageType::Fail;
            if (auto* player = _player.Get(); end && player) PlaceOn(*player, true);
        })
        .AddTo(GetBag());
}

void VirtualCameraTargets::SetPlayerTransform(engine::Ref<engine::Node> value) {
    _player = value;
    if (auto* player = _player.Get()) PlaceOn(*player);
}

void VirtualCameraTargets::UpdatePosition() {
    if (!_isRun) return;
    if (auto* player = _player.Get()) PlaceOn(*player);
}

void VirtualCameraTargets::PlaceOn(const engine::Node& player, bool lateral) {
    auto* target = common.Get();
    if (!target) return;
    glm::vec3 p = player.GetPosition();
    target->SetPosition({lateral ? p.x : 0, p.y, p.z});
}

}  // namespace poseway
