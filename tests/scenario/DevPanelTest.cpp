/*
 * Boots the scene under a forced build kind and checks what the developer panel then does. With
 * the override at 1 the panel is active and each tap on its button switches between two run
 * cameras; at 0 the panel exists but is inactive, and a tap leaves the camera alone. The frame
 * time test drives the runner with its own clock instead of fixed steps.
 */
#include "tests/scenario/SceneFixture.h"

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
    // The override is static and outlives the fixture, so it is put back to -1 for later tests in
    // the same process.
    void TearDown() override { GameLifetimeScope::SetDevelopmentOverride(-1); }
};

TEST_F(DevPanelScene, DevelopmentBuildShowsThePanelAndItsButtonSwapsTheRunCameras) {
    BootAs(1);
    auto* panel = World().FindComponent<DevPanel>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetNode().IsActiveInHierarchy());
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
    TapAt(panel->cameraChangeButton->GetNode(), 2);
    EXPECT_EQ(LiveCamera(), "RunCameraFront");
    TapAt(panel->cameraChangeButton->GetNode(), 2);
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
}

TEST_F(DevPanelScene, FrameTimeReadsTheDisplayedFramesNotTheFixedStep) {
    BootAs(1);
    auto& text = *World().FindComponent<DevPanel>(true)->frameTimeText;
    // 40 displayed frames a second, and the game still steps at 60 a second.
    double now = static_cast<double>(ticks) * app::Runner::kStep;
    int64_t steps = World().GetFrameCount();
    // 80 ticks of 0.025 s make 2 s, so about 120 game steps, while the text shows 25.0 ms per
    // displayed frame.
    for (int i = 0; i < 80; ++i) runner->Tick(now += 0.025);
    EXPECT_EQ(text.GetText(), "25.0 ms");
    EXPECT_NEAR(static_cast<double>(World().GetFrameCount() - steps), 80 * 0.025 * 60, 2);
}

TEST_F(DevPanelScene, ReleaseBuildShowsNoPanelAndNothingSwaps) {
    BootAs(0);
    auto* panel = World().FindComponent<DevPanel>(true);
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->GetNode().IsActiveInHierarchy());
    // Its button's place on the screen reaches nothing.
    TapAt(panel->cameraChangeButton->GetNode(), 2);
    EXPECT_EQ(LiveCamera(), "RunCameraOverHead");
}

}  // namespace
