#pragma once
// Keeps its node facing the viewer: its forward axis points opposite to the
// main camera's view direction, so it stays parallel to the screen.
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace poseway {

class BillBoard : public engine::Component {
public:
    void Update();

protected:
    void Start() override;

private:
    engine::Ref<engine::Camera> _camera;
};

}  // namespace poseway
