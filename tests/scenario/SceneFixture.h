#pragma once
// Boots the real game scene from the build's content, headless, and steps
// frames through the frame driver on a 60 Hz clock.
#include "app/runner/Runner.h"
#include "game/GameSession.h"

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/wait.h>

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

    // A swipe from the left to well right of the middle, past the drag threshold, through the pointer path.
    void SwerveHardRight() {
        auto* events = World().GetModule<engine::EventSystem>();
        events->InjectPointerDown(0, {100, 600});
        Steps(1);
        events->InjectPointerMove(0, {100, 620});
        Steps(1);
        events->InjectPointerMove(0, {500, 620});
        Steps(1);
        events->InjectPointerUp(0, {500, 620});
    }

    engine::LogCapture log;
    std::unique_ptr<app::Runner> runner;
    poseway::GameSession* session = nullptr;
    long long ticks = 0;
};

// Runs the real executable with `args`; returns what it printed (both streams) and sets its exit status.
inline std::string RunPoseway(const std::string& args, int& status) {
    std::string cmd = std::string(POSEWAY_EXECUTABLE) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    status = p ? WEXITSTATUS(pclose(p)) : -1;
    return out;
}
