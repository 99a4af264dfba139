#pragma once
// Keeps its node parallel to the screen, turned with the main camera. Facing
// the viewer (forward opposite the camera's view direction) by default; with
// `inverse`, its forward follows the view direction, for a face read from behind.
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

namespace poseway {

class Billboard : public engine::Component {
public:
    bool inverse = false;

    void Update();

protected:
    void Start() override;

private:
    engine::Ref<engine::Camera> _camera;
};

}  // namespace poseway
