// Frame cost of a running stage, simulation only and with offscreen
// rendering, beside the frame of an empty scene in the same build and run.
// Prints medians and p95 in microseconds and their ratios to the empty frame:
// the machines are shared and noisy, so ratios say more than times.
#include "app/platform/Platform.h"
#include "app/runner/Runner.h"
#include "game/GameSession.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median = 0, p95 = 0;
};

Figures Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 95 / 100)]};
}

// Runs `frames` displayed frames of one simulation step each and times each; `finish` waits for the GPU.
Figures Measure(app::Runner& runner, int warmup, int frames, bool finish) {
    std::vector<double> us;
    for (int i = 0; i < warmup + frames; ++i) {
        auto t0 = Clock::now();
        runner.Tick(static_cast<double>(i) * app::Runner::kStep);
        if (finish) glFinish();
        auto t1 = Clock::now();
        if (i >= warmup) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return Summarise(std::move(us));
}

app::RunOptions Options(const std::string& scene, const char* autoplay = "") {
    app::RunOptions o;
    o.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.session.scene = scene;
    o.autoplay = autoplay;
    return o;
}

void Print(const char* name, Figures f, Figures floor) {
    std::printf("%-34s median %9.1f us  p95 %9.1f us  ratio %7.1f x empty\n", name, f.median, f.p95,
                floor.median > 0 ? f.median / floor.median : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    engine::Log::SetQuiet(true);
    // Simulation only: the null renderer.
    Figures emptySim, stageSim, emptyGl, stageGl;
    {
        app::Runner empty(Options("scenes/empty.json"), nullptr);
        emptySim = Measure(empty, 30, frames, false);
    }
    {
        app::Runner stage(Options("scenes/game.json", "perfect"), nullptr);
        // Into the run before measuring.
        stageSim = Measure(stage, 120, frames, false);
    }
    app::PlatformOptions po;
    po.offscreen = true;
    po.vsync = false;
    std::string error;
    auto platform = app::Platform::Create(po, &error);
    if (platform) {
        {
            app::Runner empty(Options("scenes/empty.json"), platform.get());
            emptyGl = Measure(empty, 30, frames, true);
        }
        app::Runner stage(Options("scenes/game.json", "perfect"), platform.get());
        stageGl = Measure(stage, 120, frames, true);
        auto& st = stage.GetSession().GetWorld().GetModule<engine::Renderer>()->GetStats();
        std::printf("last frame: %d cameras drawn, %d left as they were, %d draw calls\n", st.cameras, st.skipped, st.drawCalls);
    }
    std::printf("frames per case: %d, dt 1/60 s\n", frames);
    Print("empty scene, simulation", emptySim, emptySim);
    Print("running stage, simulation", stageSim, emptySim);
    if (platform) {
        Print("empty scene, 540x1170 offscreen GL", emptyGl, emptySim);
        Print("running stage, 540x1170 offscreen GL", stageGl, emptyGl);
    } else {
        std::printf("no offscreen GL context (%s): rendering not measured\n", error.c_str());
    }
    return 0;
}
