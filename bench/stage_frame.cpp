// Frame cost of a running stage, simulation only and with offscreen
// rendering, beside the frame of an empty scene in the same build and run.
// Prints medians and p95 in microseconds and their ratios to the empty frame:
// the machines are shared and noisy, so ratios say more than times.
#include "app/platform/Platform.h"
#include "game/GameSession.h"
#include "game/autoplay/Autoplay.h"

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
constexpr float kDt = 1.0f / 60.0f;

struct Figures {
    double median = 0, p95 = 0;
};

Figures Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    if (us.empty()) return {};
    return {us[us.size() / 2], us[std::min(us.size() - 1, us.size() * 95 / 100)]};
}

// Steps `frames` frames of the scene and times each; `finish` waits for the GPU.
Figures Measure(poseway::GameSession& session, poseway::Autoplay* autoplay, int warmup, int frames, bool finish) {
    std::vector<double> us;
    for (int i = 0; i < warmup + frames; ++i) {
        if (autoplay) autoplay->BeforeFrame();
        auto t0 = Clock::now();
        session.Step(kDt);
        if (finish) glFinish();
        auto t1 = Clock::now();
        if (i >= warmup) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    return Summarise(std::move(us));
}

poseway::SessionOptions Options(const std::string& scene, engine::GpuContext* gpu) {
    poseway::SessionOptions o;
    o.contentDir = POSEWAY_TEST_CONTENT_DIR;
    o.scene = scene;
    o.gpu = gpu;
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
        poseway::GameSession empty(Options("scenes/empty.json", nullptr));
        emptySim = Measure(empty, nullptr, 30, frames, false);
    }
    {
        poseway::GameSession stage(Options("scenes/game.json", nullptr));
        poseway::Autoplay autoplay(stage, poseway::Autoplay::Mode::Perfect);
        // Into the run before measuring.
        stageSim = Measure(stage, &autoplay, 120, frames, false);
    }
    app::PlatformOptions po;
    po.offscreen = true;
    po.vsync = false;
    std::string error;
    auto platform = app::Platform::Create(po, &error);
    if (platform) {
        {
            poseway::GameSession empty(Options("scenes/empty.json", platform.get()));
            emptyGl = Measure(empty, nullptr, 30, frames, true);
        }
        poseway::GameSession stage(Options("scenes/game.json", platform.get()));
        poseway::Autoplay autoplay(stage, poseway::Autoplay::Mode::Perfect);
        stageGl = Measure(stage, &autoplay, 120, frames, true);
        auto& st = stage.GetWorld().GetModule<engine::Renderer>()->GetStats();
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
