// Poseway: the phone-shaped window, or the headless runner with scripted input.
#include "Options.h"
#include "platform/Platform.h"

#include "runner/Runner.h"

#include "game/autoplay/StageRecorder.h"

#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

app::RunOptions RunOptionsFrom(const AppOptions& o, glm::ivec2 size) {
    app::RunOptions ro;
    auto& so = ro.session;
    so.contentDir = o.contentDir;
    so.seed = o.seed;
    so.width = size.x;
    so.height = size.y;
    so.safeLeft = static_cast<float>(o.safeLeft);
    so.safeTop = static_cast<float>(o.safeTop);
    so.safeRight = static_cast<float>(o.safeRight);
    so.safeBottom = static_cast<float>(o.safeBottom);
    ro.autoplay = o.autoplay;
    ro.effectsPreview = o.effectsPreview;
    ro.levels = o.levels > 0 ? o.levels : 0;
    return ro;
}

bool WriteSummary(const AppOptions& o, const poseway::StageRecorder& recorder) {
    if (o.summary.empty()) return true;
    std::ofstream out(o.summary);
    out << recorder.ToJson() << "\n";
    if (!out) std::cerr << "--summary: cannot write " << o.summary << "\n";
    return static_cast<bool>(out);
}

// Runs the scene on a clock that advances `--dt` a frame, with scripted input;
// renders offscreen when asked for screenshots.
int RunHeadless(const AppOptions& o) {
    std::unique_ptr<app::Platform> platform;
    if (!o.screenshotDir.empty()) {
        app::PlatformOptions po;
        po.width = o.width;
        po.height = o.height;
        po.offscreen = true;
        po.vsync = false;
        std::string error;
        platform = app::Platform::Create(po, &error);
        if (!platform) {
            std::cerr << "--screenshot: no offscreen GL context (" << error << ")\n";
            return 1;
        }
        std::filesystem::create_directories(o.screenshotDir);
    }
    auto ro = RunOptionsFrom(o, {o.width, o.height});
    ro.maxTicks = o.frames >= 0 ? o.frames : (o.levels > 0 ? 200000 : 600);
    app::Runner runner(ro, platform.get());
    if (platform) {
        runner.SetOnFrameDrawn([&] {
            if (runner.GetTickCount() % o.screenshotEvery != 0) return;
            char name[64];
            std::snprintf(name, sizeof name, "frame-%05lld.png", runner.GetTickCount() / o.screenshotEvery);
            platform->SaveScreenshot((std::filesystem::path(o.screenshotDir) / name).string());
        });
    }
    for (long long i = 0; runner.Tick(static_cast<double>(i) * o.dt); ++i) {
    }
    return WriteSummary(o, runner.GetRecorder()) ? 0 : 1;
}

// The window: real time, mouse and touch.
int RunWindow(const AppOptions& o, std::unique_ptr<app::Platform> platform) {
    app::Runner runner(RunOptionsFrom(o, platform->GetDrawableSize()), platform.get());
    while (runner.Tick(app::GetTime())) {
    }
    return WriteSummary(o, runner.GetRecorder()) ? 0 : 1;
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int Run(const AppOptions& o) {
    if (!o.headless && HasDisplay()) {
        app::PlatformOptions po;
        po.width = o.width;
        po.height = o.height;
        std::string error;
        if (auto platform = app::Platform::Create(po, &error)) return RunWindow(o, std::move(platform));
        std::cerr << "No window (" << error << "); running headless\n";
    }
    return RunHeadless(o);
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;
    try {
        return Run(options);
    } catch (const engine::ContentError& e) {
        std::cerr << e.what() << "\n";
        return 2;
    } catch (const engine::di::ResolveError& e) {
        std::cerr << "scenes/game.json: /: " << e.what() << "\n";
        return 2;
    }
}
