#pragma once
// Keeps its node turned with the main camera: its forward axis points along
// the camera's view direction (a label read from behind its own face).
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace poseway {

class BillBoardInverse : public engine::Component {
public:
    void Update();

protected:
    void Start() override;

private:
    engine::Ref<engine::Camera> _camera;
};

}  // namespace poseway
