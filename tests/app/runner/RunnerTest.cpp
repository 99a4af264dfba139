// The frame driver's clock: how many simulation steps a displayed frame runs,
// and that it renders once whatever that number.
#include "app/runner/Runner.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Runner, ADisplayedFrameRunsTheStepsDueUpToTheCapAndRendersOnce) {
    struct Case {
        const char* name;
        int cap;                  // 0: the default options
        std::vector<double> now;  // in steps
        std::vector<int> steps;   // per Tick
    };
    const Case cases[] = {
        // At most 4 a frame by default; the rest of a long frame is dropped.
        {"a 60 Hz display", 0, {0, 1, 2, 3}, {1, 1, 1, 1}},
        {"a 120 Hz display", 0, {0, 0.5, 1, 1.5, 2}, {1, 0, 1, 0, 1}},
        {"a long frame", 0, {0, 600, 601, 601.5, 602}, {1, 4, 1, 0, 1}},
        {"a 20 Hz display", 0, {0, 3, 6}, {1, 3, 3}},
        {"another cap", 2, {0, 600, 601}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture quiet;
        app::RunOptions o;
        o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
        o.session.scene = "scenes/empty.json";
        if (c.cap) o.maxStepsPerTick = c.cap;
        app::Runner runner(o, nullptr);
        auto& world = runner.GetSession().GetWorld();
        int renders = 0;
        auto hook = world.AddHook(engine::FrameHook::Render, [&] { ++renders; });
        std::vector<int> steps;
        for (size_t i = 0; i < c.now.size(); ++i) {
            const int64_t before = world.GetFrameCount();
            runner.Tick(c.now[i] * app::Runner::kStep);
            steps.push_back(static_cast<int>(world.GetFrameCount() - before));
            EXPECT_EQ(renders, static_cast<int>(i) + 1) << "tick " << i;
        }
        EXPECT_EQ(steps, c.steps);
    }
}

}  // namespace
