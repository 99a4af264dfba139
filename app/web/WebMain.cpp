// The browser's entry: takes the options the page passes on (from its URL),
// boots the game on the canvas and runs one Runner tick per animation frame.
// The page learns of the first frame, the end of a run and errors through
// Module hooks, and reads the stage summary through poseway_summary.
#include "app/Options.h"
#include "app/platform/Platform.h"
#include "app/platform/web/WebPlatform.h"
#include "app/runner/Runner.h"

#include "game/audio/GameSounds.h"
#include "game/autoplay/StageRecorder.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/Haptics.h"

#include "engine/content/ContentError.h"
#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"
#include "engine/render/RenderScaleGovernor.h"
#include "engine/render/Renderer.h"
#include "engine/tasks/Task.h"
#include "engine/ui/Screen.h"

#include <emscripten/emscripten.h>

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

namespace app {
namespace {

struct WebGame {
    std::unique_ptr<Platform> platform;
    std::unique_ptr<Runner> runner;
    // Insets given in the URL stay; the page's own follow rotations and resizes.
    bool fixedInsets = false;
    glm::vec4 insets{0};
    // A clock that advances this much every animation frame, as headless runs do (0: the page's clock).
    double fixedDt = 0;
    bool drawn = false;
    std::string summary;
    std::string sounds;
    std::string renderScale;
};

WebGame* game = nullptr;

engine::Task<int> ChainLeaf(engine::CompletionSource<int> source) { co_return co_await source; }

engine::Task<int> ChainLink(engine::Task<int> next) {
    engine::Task<int> inner = std::move(next);
    co_return co_await std::move(inner) + 1;
}

engine::Task<> ChainTop(engine::Task<int> chain, int& out) {
    engine::Task<int> inner = std::move(chain);
    out = co_await std::move(inner);
}

// What a player reads on the page, over the detail in small print.
constexpr const char* kDamaged = "The game's files are damaged.";
constexpr const char* kStopped = "The game stopped on an error.";

void Report(const char* hook, const std::string& text, const std::string& detail = "") {
    EM_ASM(
        {
            var f = Module[UTF8ToString($0)];
            if (f) f(UTF8ToString($1), UTF8ToString($2));
        },
        hook, text.c_str(), detail.c_str());
}

void FollowSafeArea() {
    glm::vec4 insets = web::GetSafeAreaInsets();
    if (insets == game->insets) return;
    game->insets = insets;
    auto* screen = game->runner->GetSession().GetWorld().GetModule<engine::Screen>();
    screen->SetSafeAreaInsets(insets.x, insets.y, insets.z, insets.w);
}

void Stop() {
    emscripten_cancel_main_loop();
    Report("onEnded", "");
}

engine::AudioMixer* Mixer() { return game->runner->GetSession().GetWorld().GetModule<engine::AudioMixer>(); }

void Frame() {
    // A hidden page or a lost context neither simulates nor draws, a turned page only draws; the clock stands still
    // meanwhile, and so does the sound.
    bool paused = web::IsPagePaused(), turned = web::IsPageTurned() && !web::IsContextLost();
    if (paused) {
        if (auto* mixer = Mixer()) mixer->Suspend();
    } else if (auto* mixer = Mixer()) {
        mixer->Resume();
    }
    if (paused && !turned) return;
    bool go = false;
    try {
        // The restored context has none of the game's GL objects: they are made again from what is in memory.
        if (web::TakeContextRestored())
            game->runner->GetSession().GetWorld().GetModule<engine::Renderer>()->ReloadGpu();
        if (!game->fixedInsets) FollowSafeArea();
        double now = game->fixedDt > 0 ? static_cast<double>(game->runner->GetTickCount()) * game->fixedDt : GetTime();
        go = paused ? game->runner->Redraw() : game->runner->Tick(now);
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
        Report("onError", dynamic_cast<const engine::ContentError*>(&e) ? kDamaged : kStopped, e.what());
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
    glm::ivec2 size = game->platform->GetDrawableSize();
    game->fixedInsets = o.safeLeft || o.safeTop || o.safeRight || o.safeBottom;
    game->insets =
        game->fixedInsets ? glm::vec4(o.safeLeft, o.safeTop, o.safeRight, o.safeBottom) : web::GetSafeAreaInsets();

    RunOptions ro = RunOptionsFrom(o, size, game->insets);
    ro.maxTicks = o.frames;
    // Emscripten's OpenAL plays through Web Audio; the page unlocks it on the first tap.
    ro.audio = engine::AudioOutput::Device;
    game->runner = std::make_unique<Runner>(ro, game->platform.get());
    game->runner->GetSession().GetWorld().AttachModule<engine::Haptics>(web::Vibrate);
    emscripten_set_main_loop(Frame, 0, false);
    return 0;
}

}  // namespace
}  // namespace app

extern "C" {

// The ended stages so far, as the command line's --summary file holds them.
EMSCRIPTEN_KEEPALIVE const char* poseway_summary() {
    if (!app::game || !app::game->runner) return "{\"stages\": []}";
    app::game->summary = app::game->runner->GetRecorder().ToJson();
    return app::game->summary.c_str();
}

// Simulation steps run so far.
EMSCRIPTEN_KEEPALIVE double poseway_frame_count() {
    if (!app::game || !app::game->runner) return 0;
    return static_cast<double>(app::game->runner->GetSession().GetWorld().GetFrameCount());
}

// The sounds started so far by event, and whether the game is muted: {"muted": false, "pass": 10, ...}.
EMSCRIPTEN_KEEPALIVE const char* poseway_sounds() {
    if (!app::game || !app::game->runner) return "{\"muted\": false}";
    auto* sounds = app::game->runner->GetSession().GetWorld().FindComponent<poseway::GameSounds>(true);
    app::game->sounds = "{\"muted\": " + std::string(sounds && sounds->IsMuted() ? "true" : "false");
    for (int i = 0; sounds && i < static_cast<int>(poseway::GameSound::Count); ++i) {
        auto sound = static_cast<poseway::GameSound>(i);
        app::game->sounds +=
            ", \"" + std::string(poseway::ToString(sound)) + "\": " + std::to_string(sounds->GetPlayCount(sound));
    }
    app::game->sounds += "}";
    return app::game->sounds.c_str();
}

// The adapted render scale and its changes so far: {"scale": 0.8, "floor": 0.5, "ceiling": 1, "changes":
// [{"frame": 95, "seconds": 1.6, "scale": 0.8, "atStageEnd": false}]}; {} when it does not adapt.
EMSCRIPTEN_KEEPALIVE const char* poseway_render_scale() {
    const auto* g = app::game && app::game->runner ? app::game->runner->GetRenderScaleGovernor() : nullptr;
    if (!g) return "{}";
    auto& out = app::game->renderScale;
    out = "{\"scale\": " + std::to_string(g->GetScale()) + ", \"floor\": " + std::to_string(g->GetFloor()) +
          ", \"ceiling\": " + std::to_string(g->GetCeiling()) + ", \"changes\": [";
    for (size_t i = 0; i < g->GetChanges().size(); ++i) {
        const auto& c = g->GetChanges()[i];
        out += std::string(i ? ", " : "") + "{\"frame\": " + std::to_string(c.frame) +
               ", \"seconds\": " + std::to_string(c.seconds) + ", \"scale\": " + std::to_string(c.scale) +
               ", \"atStageEnd\": " + (c.atStageEnd ? "true" : "false") + "}";
    }
    out += "]}";
    return out.c_str();
}

// Awaits a chain of `links` tasks, each awaiting the next, and returns what reaches the top
// (links, or -1): the browser tests' proof that such a chain does not overflow the wasm's stack.
EMSCRIPTEN_KEEPALIVE int poseway_selftest_task_chain(int links) {
    engine::CompletionSource<int> source;
    engine::Task<int> chain = app::ChainLeaf(source);
    for (int i = 0; i < links; ++i) chain = app::ChainLink(std::move(chain));
    int out = -1;
    engine::Task<> top = app::ChainTop(std::move(chain), out);
    source.TrySetResult(0);
    return top.IsDone() ? out : -1;
}

}  // extern "C"

int main(int argc, char** argv) {
    // The game outlives main: the browser calls Frame from its animation loop.
    app::game = new app::WebGame;
    std::string error;
    app::game->platform = app::Platform::Create(app::PlatformOptions{}, &error);
    if (!app::game->platform) {
        std::cerr << error << "\n";
        app::Report("onError", "This browser cannot draw the game.", error);
        return app::kExitFailed;
    }
    // The canvas is the screen that a safe area in the address must leave part of.
    app::AppOptions options;
    glm::ivec2 screen = app::game->platform->GetDrawableSize();
    options.width = screen.x;
    options.height = screen.y;
    // A phone's screen may hold more pixels than its GPU fills in a frame.
    options.adaptRenderScale = true;
    int exitCode = 0;
    std::ostringstream refusal;
    if (!app::ParseOptions(argc, argv, options, exitCode, refusal)) {
        std::string detail = refusal.str();
        while (!detail.empty() && detail.back() == '\n') detail.pop_back();
        std::cerr << detail << "\n";
        app::Report("onError", "The page's address has a bad option.", detail);
        return exitCode;
    }
    app::game->fixedDt = options.dt.value_or(0);
    try {
        return app::Boot(options);
    } catch (const engine::ContentError& e) {
        std::cerr << e.Report() << "\n";
        app::Report("onError", app::kDamaged, e.Report());
        return app::kExitRefused;
    } catch (const engine::di::ResolveError& e) {
        std::string text = poseway::SessionOptions().scene + ": /: " + e.what();
        std::cerr << text << "\n";
        app::Report("onError", app::kDamaged, text);
        return app::kExitRefused;
    }
}
