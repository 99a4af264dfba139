// Start-up of the game: from main to the first frame of the real scene,
// drawn, finished and shown, in a window ("window"), offscreen ("offscreen")
// or with the null renderer ("headless"). Prints the microseconds from main;
// /usr/bin/time gives the whole launch and peak memory. bench/launch.sh runs
// it beside bench_bare_window.
#include "app/platform/Platform.h"
#include "game/GameSession.h"

#include "engine/core/Log.h"

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unistd.h>

int main(int argc, char** argv) {
    auto start = std::chrono::steady_clock::now();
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
    poseway::SessionOptions so;
    so.contentDir = POSEWAY_TEST_CONTENT_DIR;
    so.gpu = platform.get();
    if (platform) {
        auto size = platform->GetDrawableSize();
        so.width = size.x;
        so.height = size.y;
    }
    poseway::GameSession session(so);
    session.Step(1.0f / 60.0f);
    if (platform) {
        glFinish();
        platform->SwapBuffers();
    }
    auto us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    std::printf("first frame %.0f us\n", us);
    std::fflush(stdout);
    // The first frame is the end: a player does not wait for the teardown.
    _exit(0);
}
