#include "scenario/SceneFixture.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/Autoplay.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/animation/MeshData.h"
#include "engine/camera_rig/CameraBrain.h"
#include "engine/render/Camera.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace {

using namespace poseway;

struct ScreenBox {
    glm::vec2 min{std::numeric_limits<float>::max()}, max{std::numeric_limits<float>::lowest()};
    float nearest = std::numeric_limits<float>::max();
};

// Asks the live camera where the runner's body lands on the screen.
class FramingTest : public SceneFixture {
protected:
    void StartRun(int width, int height) {
        Boot();
        World().GetModule<engine::Screen>()->SetSize(width, height);
        Autoplay idle(*session, Autoplay::Mode::Idle);
        for (int i = 0; i < 600 && !log.Contains("Run"); ++i) {
            idle.BeforeFrame();
            Steps(1);
        }
        ASSERT_TRUE(log.Contains("Run"));
        // The course holds still: only the lateral place matters here.
        auto* level = dynamic_cast<LevelPrefabDev*>(World().FindComponent<LevelPool>()->GetCurrentLevel());
        ASSERT_NE(level, nullptr);
        level->SetScrollEnabled(false);
        _size = {static_cast<float>(width), static_cast<float>(height)};
    }
    PlayerFacade& Player() { return *World().FindComponent<PlayerPool>()->GetPlayer(); }
    float Ratio() {
        auto* level = dynamic_cast<LevelPrefabDev*>(World().FindComponent<LevelPool>()->GetCurrentLevel());
        return level->GetLevelHorizontal().HorizontalRatio(Player().Move().Transform().GetPosition());
    }
    // One drag across the whole screen, then time to settle.
    void DragAcross(bool toRight) {
        auto* events = World().GetModule<engine::EventSystem>();
        glm::vec2 a{_size.x * 0.02f, _size.y * 0.5f}, b{_size.x * 0.98f, _size.y * 0.5f};
        if (!toRight) std::swap(a, b);
        events->InjectPointerDown(0, a);
        Steps(1);
        a.y += 20;
        b.y += 20;
        events->InjectPointerMove(0, a);
        Steps(1);
        events->InjectPointerMove(0, b);
        Steps(1);
        events->InjectPointerUp(0, b);
        Steps(40);
    }
    // Against one edge of the course (ratio 0 or 1), whichever way the runner is turned.
    void PushTo(float ratio) {
        if (!_rightIsUp) {
            float before = Ratio();
            DragAcross(true);
            _rightIsUp = Ratio() > before ? 1 : -1;
        }
        bool toRight = (ratio > 0.5f) == (*_rightIsUp > 0);
        DragAcross(toRight);
        DragAcross(toRight);
        Steps(60);  // the pose and the camera settle
    }
    // The runner's joints, padded by the limbs' thickness, projected by the live camera.
    ScreenBox RunnerOnScreen(float pad = 0.15f) {
        auto* brain = World().FindComponent<engine::CameraBrain>();
        auto* camera = brain ? brain->GetNode().GetComponent<engine::Camera>() : nullptr;
        EXPECT_NE(camera, nullptr);
        ScreenBox box;
        if (!camera) return box;
        auto* model = Player().playerModelSelector->GetSelected();
        EXPECT_NE(model, nullptr);
        if (!model) return box;
        int joints = 0;
        for (auto* mesh : model->GetNode().GetComponentsInChildren<engine::MeshSource>())
            for (auto& j : mesh->joints) {
                auto* n = j.Get();
                if (!n) continue;
                ++joints;
                glm::vec3 c = n->GetPosition();
                for (glm::vec3 d : {glm::vec3(pad, 0, 0), glm::vec3(-pad, 0, 0), glm::vec3(0, pad, 0),
                                    glm::vec3(0, -pad, 0), glm::vec3(0, 0, pad), glm::vec3(0, 0, -pad)}) {
                    glm::vec3 s = camera->WorldToScreenPoint(c + d, _size);
                    box.min = glm::min(box.min, glm::vec2(s));
                    box.max = glm::max(box.max, glm::vec2(s));
                    box.nearest = std::min(box.nearest, s.z);
                }
            }
        EXPECT_GT(joints, 10) << "a skinned body";
        return box;
    }
    glm::vec2 _size{0};
    std::optional<int> _rightIsUp;
};

struct ScreenCase {
    const char* name;
    int width, height;
};
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class RunFraming : public FramingTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(RunFraming, WholeRunnerOnScreenWithAMarginAtBothEdges) {
    const ScreenCase& c = GetParam();
    StartRun(c.width, c.height);
    // A margin of 3% of the width on each side, so that a hand never touches the frame.
    const float margin = 0.03f * static_cast<float>(c.width);
    for (float ratio : {0.0f, 1.0f}) {
        PushTo(ratio);
        ASSERT_NEAR(Ratio(), ratio, 1e-3);
        ScreenBox box = RunnerOnScreen();
        EXPECT_GT(box.nearest, 0) << "in front of the camera";
        EXPECT_GE(box.min.x, margin) << "ratio " << ratio;
        EXPECT_LE(box.max.x, c.width - margin) << "ratio " << ratio;
        EXPECT_GE(box.min.y, margin) << "ratio " << ratio;
        EXPECT_LE(box.max.y, c.height - margin) << "ratio " << ratio;
        std::printf("%s ratio %.1f: x %.0f..%.0f of %d, y %.0f..%.0f of %d\n", c.name, ratio, box.min.x, box.max.x,
                    c.width, box.min.y, box.max.y, c.height);
    }
}

INSTANTIATE_TEST_SUITE_P(Portrait, RunFraming,
                         ::testing::Values(ScreenCase{"Ratio9x19_5", 540, 1170}, ScreenCase{"Ratio9x16", 540, 960}));

}  // namespace
