// Frame cost of a running stage, simulation only and with offscreen
// rendering, beside the frame of an empty scene in the same build and run,
// and the rendered frame beside the reference frame (one textured full-screen
// quad) on the same context, offscreen and, when there is a display, in a
// window. Prints medians and p95 in microseconds and their ratios: the
// machines are shared and noisy, so ratios say more than times. The stage's
// time until the wait for the GPU is the main thread's share (simulation,
// draw submission and, on a software rasteriser, vertex shading and binning).
#include "app/platform/Platform.h"
#include "app/runner/Runner.h"
#include "bench/ReferenceQuad.h"
#include "game/GameSession.h"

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
    app::Runner stage(Options("scenes/game.json", "perfect"), &platform);
    int tick = 0;
    // Into the run before measuring.
    for (; tick < 120; ++tick) stage.Tick(tick * app::Runner::kStep);
    std::vector<double> stageUs, refUs, submitUs;
    for (int i = 0; i < frames; ++i, ++tick) {
        auto t0 = Clock::now();
        quad.Draw(size.x, size.y);
        if (shown) platform.SwapBuffers();
        auto t1 = Clock::now();
        stage.Tick(tick * app::Runner::kStep);
        auto ts = Clock::now();
        glFinish();
        auto t2 = Clock::now();
        submitUs.push_back(std::chrono::duration<double, std::micro>(ts - t1).count());
        refUs.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        stageUs.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLES, &samples);
    std::printf("%dx%d, %d samples a pixel, %d frames of each in turn\n", size.x, size.y, samples, frames);
    PrintBeside(name, Summarise(std::move(stageUs)), refName, Summarise(std::move(refUs)));
    Figures submit = Summarise(std::move(submitUs));
    std::printf("%-34s median %9.1f us  p95 %9.1f us\n", "  of which until the wait", submit.median, submit.p95);
}

// The stage against the reference quad, offscreen and, with a display, in a window.
// The window needs the offscreen surface gone first: SDL has one video driver at a time.
void PrintReferences(std::unique_ptr<app::Platform> offscreen, int frames) {
    if (offscreen)
        CompareWithReference("running stage, offscreen", "reference quad, offscreen", *offscreen, false, frames);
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
    // "reference": only the stage beside the reference quad.
    if (argc > 2 && std::string(argv[2]) == "reference") {
        app::PlatformOptions po;
        po.offscreen = true;
        po.vsync = false;
        PrintReferences(app::Platform::Create(po), frames);
        return 0;
    }
    // Simulation only: the null renderer. "simulation" stops after it.
    bool simulationOnly = argc > 2 && std::string(argv[2]) == "simulation";
    Figures emptySim, stageSim;
    {
        app::Runner empty(Options("scenes/empty.json"), nullptr);
        emptySim = Measure(empty, 30, frames, false);
    }
    {
        app::Runner stage(Options("scenes/game.json", "perfect"), nullptr);
        // Into the run before measuring.
        stageSim = Measure(stage, 120, frames, false);
    }
    std::printf("frames per case: %d, dt 1/60 s\n", frames);
    Print("empty scene, simulation", emptySim, emptySim);
    Print("running stage, simulation", stageSim, emptySim);
    if (simulationOnly) return 0;
    app::PlatformOptions po;
    po.offscreen = true;
    po.vsync = false;
    std::string error;
    auto platform = app::Platform::Create(po, &error);
    if (platform) {
        Figures emptyGl, stageGl;
        {
            app::Runner empty(Options("scenes/empty.json"), platform.get());
            emptyGl = Measure(empty, 30, frames, true);
        }
        {
            app::Runner stage(Options("scenes/game.json", "perfect"), platform.get());
            stageGl = Measure(stage, 120, frames, true);
            auto& st = stage.GetSession().GetWorld().GetModule<engine::Renderer>()->GetStats();
            std::printf("last frame: %d cameras drawn, %d left as they were, %d draw calls\n", st.cameras, st.skipped,
                        st.drawCalls);
        }
        Print("empty scene, 540x1170 offscreen GL", emptyGl, emptySim);
        Print("running stage, 540x1170 offscreen GL", stageGl, emptyGl);
    } else {
        std::printf("no offscreen GL context (%s): rendering not measured\n", error.c_str());
    }
    PrintReferences(std::move(platform), frames);
    return 0;
}
