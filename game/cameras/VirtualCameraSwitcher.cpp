#include "game/cameras/VirtualCameraSwitcher.h"

namespace poseway {

namespace {

// The only priorities the switcher writes: out of the way, a run camera, a camera taking over.
constexpr int kLow = 1;
constexpr int kRun = 10;
constexpr int kTakeOver = 100;

void SetPriority(const engine::Ref<engine::VirtualCamera>& camera, int priority) {
    if (auto* c = camera.Get()) c->SetPriority(priority);
}

}  // namespace

void VirtualCameraSwitcher::Start() {
    SetPriority(runCameraOverHead, kRun);
    SetPriority(runCameraFront, kLow);
    if (_gameStateDirector)
        _gameStateDirector->OnChangeCycle()
            .Subscribe([this](const CycleMessagePtr& message) { SetCycle(*message); })
            .AddTo(GetBag());
    if (_devDirector)
        _devDirector->OnCameraChange()
            .Subscribe([this](const engine::rx::Unit&) { ToggleRunCamera(); })
            .AddTo(GetBag());
}

void VirtualCameraSwitcher::SetCycle(const IChangeCycleMessage& message) {
    // The run cameras stay as they are: the one at 100 covers them until the next Ready.
    switch (message.Type()) {
        case CycleMessageType::Finish:
            if (auto* finish = dynamic_cast<const FinishMessage*>(&message)) _atFinishLine = finish->IsFinishLine();
            [[fallthrough]];
        case CycleMessageType::Result: {
            bool hit = !_atFinishLine && hitCamera;
            SetPriority(finishCamera, hit ? kLow : kTakeOver);
            SetPriority(hitCamera, hit ? kTakeOver : kLow);
            SetPriority(failCamera, kLow);
            break;
        }
        default:
            SetPriority(finishCamera, kLow);
            SetPriority(hitCamera, kLow);
            SetPriority(failCamera, message.Type() == CycleMessageType::Fail ? kTakeOver : kLow);
            break;
    }
}

void VirtualCameraSwitcher::ToggleRunCamera() {
    // Only the over-head camera's exact run priority counts as "over-head is on".
    auto* overHead = runCameraOverHead.Get();
    bool overHeadIsLive = overHead && overHead->GetPriority() == kRun;
    SetPriority(runCameraOverHead, overHeadIsLive ? kLow : kRun);
    SetPriority(runCameraFront, overHeadIsLive ? kRun : kLow);
}

}  // namespace poseway
