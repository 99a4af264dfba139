// Poseway: the phone-shaped window, or the headless runner with scripted input.
#include "Options.h"
#include "platform/Platform.h"

#include "game/GameSession.h"
#include "game/autoplay/Autoplay.h"
#include "game/autoplay/StageRecorder.h"
#include "game/effects/EffectsPreview.h"

#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Screen.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

namespace {

poseway::SessionOptions SessionOptionsFrom(const AppOptions& o, engine::GpuContext* gpu, glm::ivec2 size) {
    poseway::SessionOptions so;
    so.contentDir = o.contentDir;
    so.seed = o.seed;
    so.width = size.x;
    so.height = size.y;
    so.safeLeft = static_cast<float>(o.safeLeft);
    so.safeTop = static_cast<float>(o.safeTop);
    so.safeRight = static_cast<float>(o.safeRight);
    so.safeBottom = static_cast<float>(o.safeBottom);
    so.gpu = gpu;
    return so;
}

poseway::Autoplay::Mode ModeOf(const std::string& s) {
    if (s == "perfect") return poseway::Autoplay::Mode::Perfect;
    if (s == "miss") return poseway::Autoplay::Mode::Miss;
    return poseway::Autoplay::Mode::Idle;
}

bool WriteSummary(const AppOptions& o, const poseway::StageRecorder& recorder) {
    if (o.summary.empty()) return true;
    std::ofstream out(o.summary);
    out << recorder.ToJson() << "\n";
    if (!out) std::cerr << "--summary: cannot write " << o.summary << "\n";
    return static_cast<bool>(out);
}

// Runs the scene with a fixed delta time and scripted input; renders offscreen when asked for screenshots.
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
    poseway::GameSession session(SessionOptionsFrom(o, platform.get(), {o.width, o.height}));
    poseway::StageRecorder recorder(session);
    std::unique_ptr<poseway::Autoplay> autoplay;
    if (!o.autoplay.empty()) autoplay = std::make_unique<poseway::Autoplay>(session, ModeOf(o.autoplay));
    std::unique_ptr<poseway::EffectsPreview> preview;
    if (o.effectsPreview) preview = std::make_unique<poseway::EffectsPreview>(session);

    long long stopAt = -1;
    recorder.SetOnStageEnded([&](const poseway::StageRecord&) {
        // Leave time for the result panel to come up before stopping.
        if (o.levels > 0 && static_cast<int>(recorder.GetStages().size()) >= o.levels)
            stopAt = session.GetWorld().GetFrameCount() + 75;
    });
    long long frames = o.frames >= 0 ? o.frames : (o.levels > 0 ? 200000 : 600);
    int shot = 0;
    for (long long i = 0; i < frames; ++i) {
        if (autoplay) autoplay->BeforeFrame();
        if (preview) {
            preview->BeforeFrame();
            if (preview->IsDone()) break;
        }
        session.Step(static_cast<float>(o.dt));
        if (platform && (i + 1) % o.screenshotEvery == 0) {
            char name[64];
            std::snprintf(name, sizeof name, "frame-%05d.png", ++shot);
            platform->SaveScreenshot((std::filesystem::path(o.screenshotDir) / name).string());
            platform->SwapBuffers();
        }
        if (stopAt >= 0 && session.GetWorld().GetFrameCount() >= stopAt) break;
    }
    return WriteSummary(o, recorder) ? 0 : 1;
}

// The window: real time, mouse and touch.
int RunWindow(const AppOptions& o, std::unique_ptr<app::Platform> platform) {
    auto size = platform->GetDrawableSize();
    poseway::GameSession session(SessionOptionsFrom(o, platform.get(), size));
    auto& world = session.GetWorld();
    auto* events = world.GetModule<engine::EventSystem>();
    auto* screen = world.GetModule<engine::Screen>();
    double last = app::GetTime();
    bool running = true;
    while (running) {
        for (auto& e : platform->PollEvents()) {
            switch (e.type) {
                case app::PlatformEventType::Quit:
                case app::PlatformEventType::Escape: running = false; break;
                case app::PlatformEventType::PointerDown: events->InjectPointerDown(e.pointerId, e.screenPosition); break;
                case app::PlatformEventType::PointerMove: events->InjectPointerMove(e.pointerId, e.screenPosition); break;
                case app::PlatformEventType::PointerUp: events->InjectPointerUp(e.pointerId, e.screenPosition); break;
                case app::PlatformEventType::Resized: screen->SetSize(e.drawableSize.x, e.drawableSize.y); break;
            }
        }
        double now = app::GetTime();
        session.Step(static_cast<float>(now - last));
        last = now;
        platform->SwapBuffers();
    }
    return 0;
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
        std::cerr << SessionOptionsFrom(options, nullptr, {}).scene << ": /: " << e.what() << "\n";
        return 2;
    }
}
