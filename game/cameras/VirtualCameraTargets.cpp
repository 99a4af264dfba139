#include "game/cameras/VirtualCameraTargets.h"

#include "engine/scene/Node.h"

namespace poseway {

void VirtualCameraTargets::Start() {
    if (!_gameStateDirector) return;
    _gameStateDirector->OnChangeCycle()
        .Subscribe([this](const CycleMessagePtr& message) { _isRun = message->Type() == CycleMessageType::Run; })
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

void VirtualCameraTargets::PlaceOn(const engine::Node& player) {
    auto* target = common.Get();
    if (!target) return;
    glm::vec3 p = player.GetPosition();
    target->SetPosition({0, p.y, p.z});
}

}  // namespace poseway
