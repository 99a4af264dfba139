#include "scenario/SceneFixture.h"

#include "game/GameLifetimeScope.h"
#include "game/directors/dev/DevPanel.h"

#include "engine/camera_rig/CameraBrain.h"
#include "engine/camera_rig/VirtualCamera.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace {

using namespace poseway;

// The real scene as a development build or as a release build.
class DevPanelScene : public SceneFixture {
protected:
    void BootAs(int development) {
        GameLifetimeScope::SetDevelopmentOverride(development);
        Boot();
        Steps(3);
    }
    void TearDown() override { GameLifetimeScope::SetDevelopmentOverride(-1); }
    void TapDevButton(engine::Button& button) {
        auto c = button.GetNode().GetComponent<engine::RectTransform>()->GetWorldCorners();
        glm::vec2 p = (c[0] + c[2]) * 0.5f;
        auto* events = World().GetModule<engine::EventSystem>();
        events->InjectPointerDown(0, p);
        Steps(1);
        events->InjectPointerUp(0, p);
        Steps(2);
    }
    std::string LiveCamera() {
        auto* live = World().FindComponent<engine::CameraBrain>()->GetLiveCamera();
        return live ? live->GetNode().GetName() : "";
    }
};

TEST_F(DevPanelScene, DevelopmentBuildShowsThePanelAndItsButtonSwapsTheRunCameras) {
    BootAs(1);
    auto* panel = World().FindComponent<DevPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetNode().IsActiveInHierarchy());
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
    TapDevButton(*panel->cameraChangeButton);
    EXPECT_EQ(LiveCamera(), "RunCameraFront");
    TapDevButton(*panel->cameraChangeButton);
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
}

TEST_F(DevPanelScene, ReleaseBuildShowsNoPanelAndNothingSwaps) {
    BootAs(0);
    auto* panel = World().FindComponent<DevPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->GetNode().IsActiveInHierarchy());
    // Its button's place on the screen reaches nothing.
    TapDevButton(*panel->cameraChangeButton);
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
}

}  // namespace
