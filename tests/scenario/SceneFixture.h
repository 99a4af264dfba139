#pragma once
// Boots the real game scene from the build's content, headless, and steps
// frames with a fixed delta time.
#include "game/GameSession.h"

#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <memory>

class SceneFixture : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;

    void Boot(const std::string& contentDir = POSEWAY_TEST_CONTENT_DIR) {
        poseway::SessionOptions o;
        o.contentDir = contentDir;
        session = std::make_unique<poseway::GameSession>(o);
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) session->Step(kDt);
    }
    // Steps until `done` or `maxFrames`; returns the frames stepped.
    template <class F>
    int StepUntil(F done, int maxFrames = 6000) {
        int i = 0;
        while (!done() && i < maxFrames) {
            session->Step(kDt);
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

    engine::LogCapture log;
    std::unique_ptr<poseway::GameSession> session;
};
