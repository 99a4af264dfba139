// The frame driver's clock: how many simulation steps a displayed frame runs,
// and that it renders once whatever that number; the render scale it starts with.
#include "app/runner/Runner.h"

#include "engine/content/ContentError.h"
#include "engine/core/Log.h"
#include "engine/render/RenderScaleGovernor.h"
#include "engine/render/Renderer.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
        // Slow frames keep real time; past a quarter of a second by default the rest is dropped.
        {"a 60 Hz display", 0, {0, 1, 2, 3}, {1, 1, 1, 1}},
        {"a 120 Hz display", 0, {0, 0.5, 1, 1.5, 2}, {1, 0, 1, 0, 1}},
        {"a long frame", 0, {0, 600, 601, 601.5, 602}, {1, 15, 1, 0, 1}},
        {"a 20 Hz display", 0, {0, 3, 6}, {1, 3, 3}},
        {"frames of 83 ms and 100 ms", 0, {0, 5, 10, 16, 22}, {1, 5, 5, 6, 6}},
        {"a quarter of a second", 0, {0, 15, 31}, {1, 15, 15}},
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

// The render scale a run starts with: the option's, or with adaptation the settings file's ceiling, which a
// renderer that draws nothing has no use for; a bad settings file stops the run naming it.
TEST(Runner, TheRenderScaleComesFromTheOptionOrTheSettingsBounds) {
    namespace fs = std::filesystem;
    engine::LogCapture quiet;
    app::PlatformOptions po;
    po.offscreen = true;
    po.width = 32;
    po.height = 48;
    std::string error;
    auto platform = app::Platform::Create(po, &error);
    ASSERT_NE(platform, nullptr) << error;
    const fs::path content = fs::path(::testing::TempDir()) / "runner_render_scale";
    fs::remove_all(content);
    fs::copy(POSEWAY_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    auto Write = [&](const std::string& text) { std::ofstream(content / "settings/render.json") << text; };
    struct Case {
        const char* name;
        const char* settings;
        bool adapt, drawn;
        float option;
        float scale;  // what the renderer starts at
        bool adapts;
    };
    const Case cases[] = {
        {"a fixed scale", R"({"renderScale": [0.5, 0.9]})", false, true, 0.75f, 0.75f, false},
        {"adapted, from its ceiling", R"({"renderScale": [0.5, 0.9]})", true, true, 1, 0.9f, true},
        {"adapted with nothing drawn", R"({"renderScale": [0.5, 0.9]})", true, false, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.settings);
        app::RunOptions o;
        o.session.contentDir = content.string();
        o.session.scene = "scenes/empty.json";
        o.renderScale = c.option;
        o.adaptRenderScale = c.adapt;
        app::Runner runner(o, c.drawn ? platform.get() : nullptr);
        auto* renderer = runner.GetSession().GetWorld().GetModule<engine::Renderer>();
        ASSERT_NE(renderer, nullptr);
        if (c.drawn) {
            EXPECT_EQ(renderer->GetRenderScale(), c.scale);
        }
        EXPECT_EQ(runner.GetRenderScaleGovernor() != nullptr, c.adapts);
        if (c.adapts) {
            EXPECT_EQ(runner.GetRenderScaleGovernor()->GetFloor(), 0.5f);
            EXPECT_EQ(runner.GetRenderScaleGovernor()->GetCeiling(), 0.9f);
        }
    }
    Write(R"({"renderScale": [0.9, 0.5]})");
    app::RunOptions o;
    o.session.contentDir = content.string();
    o.session.scene = "scenes/empty.json";
    o.adaptRenderScale = true;
    try {
        app::Runner runner(o, platform.get());
        ADD_FAILURE() << "a floor above the ceiling was taken";
    } catch (const engine::ContentError& e) {
        EXPECT_EQ(e.file, "settings/render.json");
        EXPECT_EQ(e.where, "/renderScale");
    }
    fs::remove_all(content);
}

}  // namespace
