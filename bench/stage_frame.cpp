// Frame cost of a running stage, simulation only and with offscreen
// rendering, beside the frame of an empty scene in the same build and run,
// and the rendered frame beside the reference frame (one textured full-screen
// quad) on the same context, offscreen and, when there is a display, in a
// window. Prints medians and p95 in microseconds and their ratios: the
// machines are shared and noisy, so ratios say more than times.
#include "app/platform/Platform.h"
#include "bench/ReferenceQuad.h"
#include "game/GameSession.h"
#include "game/autoplay/Autoplay.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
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

void PrintBeside(const char* name, Figures f, const char* refName, Figures ref) {
    std::printf("%-34s median %9.1f us  p95 %9.1f us\n", name, f.median, f.p95);
    std::printf("%-34s median %9.1f us  p95 %9.1f us\n", refName, ref.median, ref.p95);
    std::printf("%-34s median %7.2f x  p95 %7.2f x\n", "  ratio", ref.median > 0 ? f.median / ref.median : 0.0,
                ref.p95 > 0 ? f.p95 / ref.p95 : 0.0);
}

// Reference and stage frames taken in turn on one context, so that both see
// the same machine: these machines are shared, and their speed drifts.
void CompareWithReference(const char* name, const char* refName, app::Platform& platform, bool shown, int frames) {
    glm::ivec2 size = platform.GetDrawableSize();
    bench::ReferenceQuad quad;
    if (!quad.IsOk()) {
        std::printf("%s: the reference quad does not build\n", name);
        return;
    }
    poseway::GameSession stage(Options("scenes/game.json", &platform));
    poseway::Autoplay autoplay(stage, poseway::Autoplay::Mode::Perfect);
    // Into the run before measuring.
    for (int i = 0; i < 120; ++i) {
        autoplay.BeforeFrame();
        stage.Step(kDt);
    }
    std::vector<double> stageUs, refUs;
    for (int i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        quad.Draw(size.x, size.y);
        if (shown) platform.SwapBuffers();
        auto t1 = Clock::now();
        autoplay.BeforeFrame();
        auto t2 = Clock::now();
        stage.Step(kDt);
        glFinish();
        if (shown) platform.SwapBuffers();
        auto t3 = Clock::now();
        refUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        stageUs.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    std::printf("%dx%d, %d frames of each in turn\n", size.x, size.y, frames);
    PrintBeside(name, Summarise(std::move(stageUs)), refName, Summarise(std::move(refUs)));
}

void Print(const char* name, Figures f, Figures floor) {
    std::printf("%-34s median %9.1f us  p95 %9.1f us  ratio %7.1f x empty\n", name, f.median, f.p95,
                floor.median > 0 ? f.median / floor.median : 0.0);
}

// The stage against the reference quad, offscreen and, with a display, in a window.
// The window needs the offscreen surface gone first: SDL has one video driver at a time.
void PrintReferences(std::unique_ptr<app::Platform> offscreen, int frames) {
    if (offscreen) CompareWithReference("running stage, offscreen", "reference quad, offscreen", *offscreen, false, frames);
    offscreen.reset();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::printf("no DISPLAY: the window is not measured\n");
        return;
    }
    app::PlatformOptions po;
    po.vsync = false;
    std::string error;
    auto window = app::Platform::Create(po, &error);
    if (!window) {
        std::printf("no window (%s): the window is not measured\n", error.c_str());
        return;
    }
    CompareWithReference("running stage, window", "reference quad, window", *window, true, frames);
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
        {
            poseway::GameSession stage(Options("scenes/game.json", platform.get()));
            poseway::Autoplay autoplay(stage, poseway::Autoplay::Mode::Perfect);
            stageGl = Measure(stage, &autoplay, 120, frames, true);
            auto& st = stage.GetWorld().GetModule<engine::Renderer>()->GetStats();
            std::printf("last frame: %d cameras drawn, %d left as they were, %d draw calls\n", st.cameras, st.skipped,
                        st.drawCalls);
        }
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
    PrintReferences(std::move(platform), frames);
    return 0;
}
