// Start-up of the game: from main to the first frame of the real scene,
// drawn, finished and shown, in a window ("window"), offscreen ("offscreen")
// or with the null renderer ("headless"). Prints the microseconds from main;
// /usr/bin/time gives the whole launch and peak memory. bench/launch.sh runs
// it beside bench_bare_window.
#include "app/platform/Platform.h"
#include "app/runner/Runner.h"

#include "engine/core/Log.h"
#include "engine/core/StartupTrace.h"

#include <GLES3/gl3.h>

#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
    engine::StartupMark("main");
    const char* mode = argc > 1 ? argv[1] : "window";
    engine::Log::SetQuiet(true);
    std::unique_ptr<app::Platform> platform;
    if (std::strcmp(mode, "headless") != 0) {
        app::PlatformOptions po;
        po.offscreen = std::strcmp(mode, "offscreen") == 0;
        po.vsync = false;
        std::string error;
        platform = app::Platform::Create(po, &error);
        if (!platform) {
            std::fprintf(stderr, "no %s (%s)\n", mode, error.c_str());
            return 1;
        }
    }
    app::RunOptions options;
    options.session.contentDir = POSEWAY_TEST_CONTENT_DIR;
    if (platform) {
        auto size = platform->GetDrawableSize();
        options.session.width = size.x;
        options.session.height = size.y;
    }
    app::Runner runner(options, platform.get());
    // The first call runs one step, renders and shows it.
    runner.Tick(0);
    if (platform) glFinish();
    engine::StartupMark("first frame");
    auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("first frame %.0f us\n", us);
    std::fflush(stdout);
    // The first frame is the end: a player does not wait for the teardown.
    _exit(0);
}
