// Poseway: the phone-shaped window, or the headless runner with scripted input.
#include "Options.h"
#include "platform/Platform.h"

#include "runner/Runner.h"

#include "game/autoplay/InputRecording.h"
#include "game/autoplay/StageRecorder.h"

#include "engine/audio/Wav.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/OutputFile.h"
#include "engine/core/Text.h"
#include "engine/di/Container.h"
#include "engine/render/Renderer.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>

namespace app {
namespace {

// The order left, top, right, bottom must match the way RunOptionsFrom unpacks the vector.
glm::vec4 SafeAreaOf(const AppOptions& o) {
    return {static_cast<float>(o.safeLeft), static_cast<float>(o.safeTop), static_cast<float>(o.safeRight),
            static_cast<float>(o.safeBottom)};
}

#ifdef POSEWAY_DEVELOPMENT
// A constant instead of #ifdef at each use, so that both branches are compiled in every build.
constexpr bool kDevelopmentBuild = true;
#else
constexpr bool kDevelopmentBuild = false;
#endif

// One line naming the option when the file cannot be written.
bool WriteOutput(const char* option, const std::string& path, const std::string& text) {
    std::string error;
    if (engine::WriteOutputFile(path, text + "\n", &error)) return true;
    std::cerr << option << ": cannot write " << engine::Quote(path) << ": " << error << "\n";
    return false;
}

// A runner without a recording counts as success: there is nothing to write.
bool WriteRecording(const std::string& path, const Runner& runner) {
    auto rec = runner.GetRecording();
    return !rec || WriteOutput("--record", path, rec->ToJson());
}

// The run's mix as the loopback device rendered it.
bool WriteAudio(const std::string& path, Runner& runner) {
    // Without a mixer the empty `none` is encoded, so the requested file is still written, with no
    // samples in it. It is declared out here because `samples` may refer to it.
    auto* mixer = runner.GetSession().GetWorld().GetModule<engine::AudioMixer>();
    std::vector<int16_t> none;
    const auto& samples = mixer ? mixer->GetCapture() : none;
    std::string error;
    if (engine::WriteOutputFile(
            path, engine::EncodeWav(samples, engine::AudioMixer::kLoopbackChannels, engine::AudioMixer::kLoopbackRate),
            &error))
        return true;
    std::cerr << "--audio-out: cannot write " << engine::Quote(path) << ": " << error << "\n";
    return false;
}

// What the run was asked to leave behind: the summary, the recording and the mix, each tried.
bool WriteOutputs(const AppOptions& o, Runner& runner) {
    bool written = o.summary.empty() || WriteOutput("--summary", o.summary, runner.GetRecorder().ToJson());
    // The write stands to the left of &&, so it happens even if an earlier one failed. With
    // `written` first, a failed summary would skip the recording and the mix.
    if (!o.record.empty()) written = WriteRecording(o.record, runner) && written;
    if (!o.audioOut.empty()) written = WriteAudio(o.audioOut, runner) && written;
    return written;
}

// Runs the scene on a clock that advances `--dt` a frame, with scripted input;
// renders offscreen when asked for screenshots.
int RunHeadless(const AppOptions& o) {
    // A replay is exempt: it brings its own input, and its stage limit is cleared below.
    if (o.levels > 0 && o.autoplay.empty() && o.replay.empty()) {
        std::cerr << "--levels: expected --autoplay as well in a headless run: without play no stage ends\n";
        return kExitRefused;
    }
    // Declared before the runner, which gets the bare pointer, so that it is destroyed after it.
    // Without --screenshot it stays null and the run asks for no GL context.
    std::unique_ptr<Platform> platform;
    if (!o.screenshotDir.empty()) {
        PlatformOptions po;
        po.width = o.width;
        po.height = o.height;
        po.offscreen = true;
        po.vsync = false;
        std::string error;
        platform = Platform::Create(po, &error);
        if (!platform) {
            std::cerr << "--screenshot: no offscreen GL context (" << error << ")\n";
            return kExitFailed;
        }
    }
    auto ro = RunOptionsFrom(o, {o.width, o.height}, SafeAreaOf(o));
    // --frames 120 gives 120. --levels 3 gives the --max-frames value, or -1 for no cap. With
    // neither, the run ends after 600 ticks.
    ro.maxTicks = o.frames >= 0 ? o.frames : (o.levels > 0 ? o.maxFrames : 600);
    ro.record = !o.record.empty();
    ro.audio = engine::AudioOutput::Loopback;
    // WriteAudio reads this capture at the end, so it is switched on just when --audio-out asks
    // for a file.
    ro.captureAudio = !o.audioOut.empty();
    double dt = o.dt.value_or(Runner::kStep);
    if (!o.replay.empty()) {
        auto rec = std::make_shared<poseway::InputRecording>(poseway::InputRecording::Load(o.replay));
        rec->CheckMadeBy(o.replay, o.contentDir);
        // Seed, screen size and insets come from the recording and override the command line,
        // because the same input leads to the same end only from the same start.
        ro.session.seed = rec->seed;
        ro.session.width = rec->width;
        ro.session.height = rec->height;
        ro.session.safeLeft = rec->safeArea.x;
        ro.session.safeTop = rec->safeArea.y;
        ro.session.safeRight = rec->safeArea.z;
        ro.session.safeBottom = rec->safeArea.w;
        // Autoplay is cleared so that the recording is the one source of input, and the limits go
        // so that neither --levels nor --frames cuts the replay short.
        ro.autoplay.clear();
        ro.levels = 0;
        ro.maxTicks = -1;
        ro.replay = rec;
        // One step a frame, as the recording counts them.
        dt = Runner::kStep;
    }
    Runner runner(ro, platform.get());
    std::string failedShot;
    if (platform) {
        runner.SetOnFrameDrawn([&] {
            // Files are numbered by shot, not by tick: with an interval of 30, tick 30 writes
            // frame-00001.png and tick 90 frame-00003.png.
            if (runner.GetTickCount() % o.screenshotEvery != 0) return;
            char name[64];
            std::snprintf(name, sizeof name, "frame-%05lld.png", runner.GetTickCount() / o.screenshotEvery);
            auto path = (std::filesystem::path(o.screenshotDir) / name).string();
            std::string error;
            // The callback cannot end the run itself, so it leaves the message in failedShot,
            // which the loop below tests after each tick.
            if (!runner.SaveScreenshot(path, &error))
                failedShot = "--screenshot: cannot write " + engine::Quote(path) + ": " + error;
        });
    }
    // The time is multiplied out from the frame number instead of summed, so rounding errors do
    // not pile up over a long run. The first tick gets time 0.
    for (long long i = 0; runner.Tick(static_cast<double>(i) * dt) && failedShot.empty(); ++i) {
    }
    if (!failedShot.empty()) {
        std::cerr << failedShot << "\n";
        return kExitFailed;
    }
    // Comes before the checks below, so a replay that diverged or a run that hit its cap still
    // leaves its files for inspection.
    if (!WriteOutputs(o, runner)) return kExitFailed;
    // Null unless this run is a replay. An empty text from CompareEnd means the ends agree.
    if (auto* replayer = runner.GetReplayer()) {
        std::string diverged = replayer->CompareEnd();
        if (!diverged.empty()) {
            std::cerr << o.replay << ": the replay diverged: " << diverged << "\n";
            return kExitFailed;
        }
    }
    auto ended = runner.GetRecorder().GetStages().size();
    // Tests ro.levels and not o.levels, since a replay sets it to 0 and so is not held to a stage
    // count.
    if (ro.levels > 0 && ended < static_cast<size_t>(ro.levels)) {
        std::cerr << "--max-frames: the run stopped after " << runner.GetTickCount() << " frames, with " << ended
                  << " of " << ro.levels << " stages ended\n";
        return kExitFailed;
    }
    return kExitOk;
}

// The window: real time, mouse and touch.
// A development build records every window run: R saves it (to --record, or recording.json here).
int RunWindow(const AppOptions& o, std::unique_ptr<Platform> platform) {
    // Takes the drawable size, not the requested one: the window may have been shrunk to fit the
    // desktop, or hold more pixels than window units on a high-density screen.
    auto ro = RunOptionsFrom(o, platform->GetDrawableSize(), SafeAreaOf(o));
    ro.record = !o.record.empty() || kDevelopmentBuild;
    ro.liveReload = kDevelopmentBuild;
    ro.audio = engine::AudioOutput::Device;
    // The runner keeps using the bare pointer; `platform` is a parameter and so outlives this
    // local.
    Runner runner(ro, platform.get());
    const std::string recordPath = o.record.empty() ? "recording.json" : o.record;
    if (kDevelopmentBuild) {
        runner.SetOnKey([&](int key) {
            // Letter keys arrive as their lower-case character. R can save several times in a run,
            // each time to the same path; at the end WriteOutputs writes the recording again only
            // if --record was given.
            if (key == 'r' && WriteRecording(recordPath, runner))
                std::cerr << "Saved the run's input to " << recordPath << "\n";
        });
    }
    while (runner.Tick(GetTime())) {
    }
    return WriteOutputs(o, runner) ? kExitOk : kExitFailed;
}

// Looks for an X11 or a Wayland display. A variable that is set but empty counts as not set.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

int Run(const AppOptions& o) {
    // --headless and --replay go straight to the headless run. Otherwise a window is tried, and if
    // there is no display or it cannot be opened, the run goes on headless after a line saying so.
    if (!o.headless && o.replay.empty() && HasDisplay()) {
        PlatformOptions po;
        po.width = o.width;
        po.height = o.height;
        std::string error;
        if (auto platform = Platform::Create(po, &error)) return RunWindow(o, std::move(platform));
        std::cerr << "No window (" << error << "); running headless\n";
    } else if (!o.headless && o.replay.empty()) {
        std::cerr << "No display: running headless (see --headless, --frames, --autoplay)\n";
    }
    return RunHeadless(o);
}

// Every mistake on standard error and every warning on standard output, with no window and no play.
int RunCheck(const AppOptions& o) {
    poseway::SessionOptions so;
    so.contentDir = o.contentDir;
    // The warnings are told once, from the list, whatever the log does meanwhile.
    engine::Log::SetQuiet(true);
    std::vector<std::string> warnings;
    int status = kExitOk;
    // Shaders are built as a draw would build them, in an offscreen context, where one can be had.
    PlatformOptions po;
    po.offscreen = true;
    po.width = 64;
    po.height = 64;
    std::string noGl;
    auto platform = Platform::Create(po, &noGl);
    // Stays empty without a GL context. That is told as a warning further down and leaves the
    // status alone, so content can be checked on a machine without graphics.
    std::function<void(const engine::Shader&)> build;
    if (platform) build = [&](const engine::Shader& s) { engine::CheckShaderBuilds(*platform, s); };
    try {
        // `warnings` lives outside the try block, so those gathered before an error is thrown are
        // still printed.
        poseway::GameSession::Check(so, warnings, build);
    } catch (const engine::ContentError& e) {
        std::cerr << e.Report() << "\n";
        status = kExitRefused;
    }
    engine::Log::SetQuiet(false);
    if (!platform) warnings.push_back("shaders/: /: not built, for want of a GL ES 3 context (" + noGl + ")");
    for (auto& w : warnings) std::cout << w << "\n";
    return status;
}

// The log is the run's output too: a full disk or a closed pipe is a failed run.
int CheckLogWritten(int exitCode) {
    // Cleared so that a stale errno is not given as the cause. fflush finds a failure in the text
    // still buffered, ferror one from an earlier write, for which errno may be 0 and the reason is
    // left out.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return exitCode;
    std::cerr << "standard output: cannot write the log" << (errno ? std::string(": ") + std::strerror(errno) : "")
              << "\n";
    // Only a success is turned into a failure: a refusal's 2 stays 2, so the more telling status
    // survives.
    return exitCode == kExitOk ? kExitFailed : exitCode;
}

}  // namespace
}  // namespace app

int main(int argc, char** argv) {
    app::AppOptions options;
    int exitCode = 0;
    // False does not always mean an error: after --help exitCode is 0.
    if (!app::ParseOptions(argc, argv, options, exitCode)) return exitCode;
    try {
        return app::CheckLogWritten(options.check ? app::RunCheck(options) : app::Run(options));
    } catch (const engine::ContentError& e) {
        std::cerr << e.Report() << "\n";
        return app::kExitRefused;
    } catch (const engine::di::ResolveError& e) {
        // The line keeps the form of the content messages, with the default scene as the file and
        // "/" as the place in it.
        std::cerr << poseway::SessionOptions().scene << ": /: " << e.what() << "\n";
        return app::kExitRefused;
    }
}
