#pragma once
// Keeps the world's 3D labels from drawing over the overlay: every frame, once
// the camera brain has placed the camera, a label whose picture meets anything
// the overlay draws is switched off, and switched back on once it is clear.
// It owns the labels' on switch; their owners show and hide them by colour.
// A label's size is judged, with a margin, from its font size and letters.
// It walks the world's list of enabled labels, not the scene, and keeps the
// main camera it found for as long as it stays so.
#include "game/machines/MainCamera.h"

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/ui/OverlayWalk.h"
#include "engine/ui/Rect.h"

#include <vector>

namespace engine {
class Camera;
class TextMesh;
class TextMeshList;
}  // namespace engine

namespace poseway {

class WorldLabelGuard : public engine::Component {
public:
    // The screen rectangle a label covers, as the camera sees it now; false when not in front of it.
    static bool LabelOnScreen(const engine::TextMesh& label, const engine::Camera& camera, glm::vec2 screen,
                              engine::Rect& out);

protected:
    void Start() override;

private:
    void Judge();

    engine::TextMeshList* _labels = nullptr;
    MainCameraRef _camera;
    std::vector<engine::Ref<engine::TextMesh>> _switchedOff;
    engine::OverlayWalk _walk;
    std::vector<engine::OverlayItem> _items;
    std::vector<engine::Rect> _covers;
};

}  // namespace poseway
