// The browser's entry: takes the options the page passes on (from its URL),
// boots the game on the canvas and runs one Runner tick per animation frame.
// The page learns of the first frame, the end of a run and errors through
// Module hooks, and reads the stage summary through poseway_summary.
#include "app/Options.h"
#include "app/platform/Platform.h"
#include "app/platform/web/WebPlatform.h"
#include "app/runner/Runner.h"

#include "game/autoplay/StageRecorder.h"

#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"
#include "engine/ui/Screen.h"

#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <string>

namespace {

struct WebGame {
    std::unique_ptr<app::Platform> platform;
    std::unique_ptr<app::Runner> runner;
    // Insets given in the URL stay; the page's own follow rotations and resizes.
    bool fixedInsets = false;
    glm::vec4 insets{0};
    // A clock that advances this much every animation frame, as headless runs do (0: the page's clock).
    double fixedDt = 0;
    bool drawn = false;
    std::string summary;
};

WebGame* game = nullptr;

void Report(const char* hook, const std::string& text) {
    EM_ASM({
        var f = Module[UTF8ToString($0)];
        if (f) f(UTF8ToString($1));
    }, hook, text.c_str());
}

void FollowSafeArea() {
    glm::vec4 insets = app::web::GetSafeAreaInsets();
    if (insets == game->insets) return;
    game->insets = insets;
    auto* screen = game->runner->GetSession().GetWorld().GetModule<engine::Screen>();
    screen->SetSafeAreaInsets(insets.x, insets.y, insets.z, insets.w);
}

void Stop() {
    emscripten_cancel_main_loop();
    Report("onEnded", "");
}

void Frame() {
    // A hidden page neither simulates nor draws, a turned one only draws; the clock stands still meanwhile.
    bool paused = app::web::IsPagePaused(), turned = app::web::IsPageTurned();
    if (paused && !turned) return;
    bool go = false;
    try {
        if (!game->fixedInsets) FollowSafeArea();
        double now = game->fixedDt > 0 ? static_cast<double>(game->runner->GetTickCount()) * game->fixedDt
                                       : app::GetTime();
        go = paused ? game->runner->Redraw() : game->runner->Tick(now);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        Report("onError", e.what());
        emscripten_cancel_main_loop();
        return;
    }
    if (!game->drawn) {
        game->drawn = true;
        Report("onFirstFrame", "");
    }
    if (!go) Stop();
}

int Boot(const AppOptions& o) {
    std::string error;
    game->platform = app::Platform::Create(app::PlatformOptions{}, &error);
    if (!game->platform) {
        std::cerr << error << "\n";
        Report("onError", error);
        return kExitFailed;
    }
    glm::ivec2 size = game->platform->GetDrawableSize();
    game->fixedInsets = o.safeLeft || o.safeTop || o.safeRight || o.safeBottom;
    game->insets = game->fixedInsets ? glm::vec4(o.safeLeft, o.safeTop, o.safeRight, o.safeBottom)
                                     : app::web::GetSafeAreaInsets();

    app::RunOptions ro = RunOptionsFrom(o, size, game->insets);
    ro.maxTicks = o.frames;
    game->runner = std::make_unique<app::Runner>(ro, game->platform.get());
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

}  // namespace

extern "C" {

// The ended stages so far, as the command line's --summary file holds them.
EMSCRIPTEN_KEEPALIVE const char* poseway_summary() {
    if (!game || !game->runner) return "{\"stages\": []}";
    game->summary = game->runner->GetRecorder().ToJson();
    return game->summary.c_str();
}

// Simulation steps run so far.
EMSCRIPTEN_KEEPALIVE double poseway_frame_count() {
    if (!game || !game->runner) return 0;
    return static_cast<double>(game->runner->GetSession().GetWorld().GetFrameCount());
}

}  // extern "C"

int main(int argc, char** argv) {
    AppOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) {
        Report("onError", "bad options in the page's address");
        return exitCode;
    }
    // The game outlives main: the browser calls Frame from its animation loop.
    game = new WebGame;
    game->fixedDt = options.dt.value_or(0);
    try {
        return Boot(options);
    } catch (const engine::ContentError& e) {
        std::cerr << e.what() << "\n";
        Report("onError", e.what());
        return kExitRefused;
    } catch (const engine::di::ResolveError& e) {
        std::string text = poseway::SessionOptions().scene + ": /: " + e.what();
        std::cerr << text << "\n";
        Report("onError", text);
        return kExitRefused;
    }
}
