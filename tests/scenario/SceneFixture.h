#pragma once
// Boots the real game scene from the build's content, headless, and steps
// frames through the frame driver on a 60 Hz clock.
#include "tests/scenario/Executable.h"

#include "app/runner/Runner.h"
#include "game/GameSession.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerPool.h"
#include "game/autoplay/Autoplay.h"
#include "game/directors/IGameStateDirector.h"
#include "game/levels/LevelPool.h"
#include "game/levels/LevelPrefab.h"

#include "engine/camera_rig/CameraBrain.h"
#include "engine/camera_rig/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

// A pointer event as the platform queues it: `id` 0 is the mouse, 1 and up are fingers.
inline app::PlatformEvent PointerEvent(app::PlatformEventType type, int id, glm::vec2 screenPosition) {
    app::PlatformEvent e;
    e.type = type;
    e.pointerId = id;
    e.screenPosition = screenPosition;
    return e;
}

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void Boot(const std::string& contentDir = POSEWAY_TEST_CONTENT_DIR) {
        app::RunOptions o;
        o.session.contentDir = contentDir;
        runner = std::make_unique<app::Runner>(o, nullptr);
        session = &runner->GetSession();
    }
    // One displayed frame a step.
    void Frame() { runner->Tick(static_cast<double>(++ticks) * app::Runner::kStep); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Steps until `done` or `maxFrames`; returns the frames stepped.
    template <class F>
    int StepUntil(F done, int maxFrames = 6000) {
        int i = 0;
        while (!done() && i < maxFrames) {
            Frame();
            ++i;
        }
        return i;
    }
    engine::World& World() { return session->GetWorld(); }
    // A press and a release at the middle of an overlay node, a frame apart, then `after` more frames.
    void TapAt(const engine::Node& node, int after = 1) {
        auto c = node.GetComponent<engine::RectTransform>()->GetWorldCorners();
        glm::vec2 p = (c[0] + c[2]) * 0.5f;
        auto* events = World().GetModule<engine::EventSystem>();
        events->InjectPointerDown(0, p);
        Steps(1);
        events->InjectPointerUp(0, p);
        Steps(after);
    }

    // Presses at `from`, passes the drag threshold 20 pixels upwards, moves on to `to` (as far up) in
    // `moves` equal moves spread over `frames` frames, and lifts, through the pointer path. A single
    // move goes straight to `to`; spread moves end where their sum does.
    void Drag(glm::vec2 from, glm::vec2 to, int moves = 1, int frames = 1) {
        auto* events = World().GetModule<engine::EventSystem>();
        glm::vec2 a = from, b = to;
        events->InjectPointerDown(0, a);
        Steps(1);
        a.y += 20;
        b.y += 20;
        events->InjectPointerMove(0, a);
        Steps(1);
        int sent = 0;
        for (int f = 1; f <= frames; ++f) {
            for (int upTo = moves * f / frames; sent < upTo; ++sent)
                events->InjectPointerMove(
                    0, moves == 1 ? b : a + (b - a) * (static_cast<float>(sent + 1) / static_cast<float>(moves)));
            Steps(1);
        }
        events->InjectPointerUp(0, b);
    }
    // A swipe from the left to well right of the middle, past the drag threshold, through the pointer path.
    void SwerveHardRight() { Drag({100, 600}, {500, 600}); }

    // Boots (at `screen` pixels, when given) and lets the idle autoplay tap start until the run begins.
    void BootToRun(std::optional<glm::ivec2> screen = {}) {
        Boot();
        if (screen) World().GetModule<engine::Screen>()->SetSize(screen->x, screen->y);
        poseway::Autoplay idle(*session, poseway::Autoplay::Mode::Idle);
        StepUntil([&] { return log.Contains("Run"); }, 600);
    }
    poseway::LevelPrefabDev* Level() {
        return dynamic_cast<poseway::LevelPrefabDev*>(
            World().FindComponent<poseway::LevelPool>(true)->GetCurrentLevel());
    }
    poseway::PlayerFacade* Player() { return World().FindComponent<poseway::PlayerPool>(true)->GetPlayer(); }
    poseway::IGameStateDirector& Director() { return session->Resolve<poseway::IGameStateDirector>(); }
    // The name of the virtual camera the brain follows, or "" for none.
    std::string LiveCamera() {
        auto* live = World().FindComponent<engine::CameraBrain>(true)->GetLiveCamera();
        return live ? live->GetNode().GetName() : "";
    }

    engine::LogCapture log;
    std::unique_ptr<app::Runner> runner;
    poseway::GameSession* session = nullptr;
    long long ticks = 0;
};
