#pragma once
// Which virtual camera is live in each cycle.
#include "game/directors/IGameStateDirector.h"
#include "game/directors/dev/DevDirectors.h"

#include "engine/camera_rig/VirtualCamera.h"
#include "engine/core/Handle.h"
#include "engine/scene/Component.h"

namespace poseway {

// Picks the live camera for each cycle by priorities: over-head (or front,
// after a developer toggle) for Ready and Run, the finish camera for Finish and
// Result at the finish line (the hit camera when a wall stopped the run), the
// fail camera for Fail.
class VirtualCameraSwitcher : public engine::Component {
public:
    engine::Ref<engine::VirtualCamera> runCameraOverHead;
    engine::Ref<engine::VirtualCamera> runCameraFront;
    engine::Ref<engine::VirtualCamera> finishCamera;
    engine::Ref<engine::VirtualCamera> failCamera;
    // Frames the runner in front of the wall it stopped at; without it the finish camera does.
    engine::Ref<engine::VirtualCamera> hitCamera;

    void Construct(IGameStateDirector& gameStateDirector, IDevDirector& devDirector) {
        _gameStateDirector = &gameStateDirector;
        _devDirector = &devDirector;
    }

protected:
    void Start() override;

private:
    void SetCycle(const IChangeCycleMessage& message);
    void ToggleRunCamera();

    IGameStateDirector* _gameStateDirector = nullptr;
    IDevDirector* _devDirector = nullptr;
    // How the last Finish ended; Result keeps its camera.
    bool _atFinishLine = true;
};

}  // namespace poseway
