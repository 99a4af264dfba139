/*
 * Turns argv into an AppOptions, or into a refusal line and an exit status. CLI11 only splits the
 * command line: numbers and compound values arrive as text, and the helpers here convert them,
 * throwing BadOption at the first bad one for ParseOptions to catch and print. The order of the
 * checks matters, because some read fields that earlier ones set, such as the safe area against
 * the screen size. RunOptionsFrom later carries accepted values over into the runner's options.
 */
#include "Options.h"

#include "game/autoplay/Autoplay.h"
#include "game/autoplay/InputRecording.h"

#include "engine/core/Text.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

namespace app {
namespace {

namespace fs = std::filesystem;

// Large enough for any screen, small enough for a GL surface and for int arithmetic on it.
constexpr int kMaxPixels = poseway::kMaxScreenPixels;

// Thrown for a bad value; ParseOptions prints it as the one line.
struct BadOption {
    // `option` is printed before the colon and `message` after it, so neither carries a newline or
    // repeats the other.
    std::string option, message;
};

// Does not return, which lets callers dereference an optional right after the check. `reason` is
// joined on with a space, so it is worded as a continuation, such as "which does not exist".
[[noreturn]] void Refuse(const std::string& option, const std::string& expected, const std::string& value,
                         const std::string& reason = "") {
    std::string message = "expected " + expected + ", found " + engine::Quote(value);
    throw BadOption{option, reason.empty() ? message : message + " " + reason};
}

// For a refusal where no value is at fault, such as a missing companion option: nothing is quoted.
[[noreturn]] void RefuseWithout(const std::string& option, const std::string& needed) {
    throw BadOption{option, "expected " + needed};
}

// Digits only: no sign, no blanks, no exponent; nullopt past `max`.
std::optional<uint64_t> ParseWhole(const std::string& s, uint64_t max) {
    // The largest uint64_t, 18446744073709551615, has 20 digits. A longer text is refused even if
    // the extra digits are leading zeros.
    if (s.empty() || s.size() > 20) return std::nullopt;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        unsigned d = static_cast<unsigned>(c - '0');
        // Tested before multiplying, since unsigned arithmetic would wrap silently. With v =
        // 1844674407370955161, a next digit of 5 just fits, while for 6 the limit drops to
        // 1844674407370955160 and the number is refused.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    if (v > max) return std::nullopt;
    return v;
}

// `min` and `max` are both inclusive. Callers pass the limit of the type they cast the result to
// as `max`, so that the cast keeps the value.
uint64_t WholeOption(const std::string& option, const std::string& s, uint64_t min, uint64_t max,
                     const std::string& expected) {
    auto v = ParseWhole(s, max);
    if (!v || *v < min) Refuse(option, expected, s);
    return *v;
}

// Empty parts are kept, so there is one part more than there are separators: "1,,2" gives "1", ""
// and "2", and an empty text gives one empty part. Callers can therefore check the count first and
// leave the empty parts to ParseWhole, which refuses them.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        auto p = s.find(sep, start);
        parts.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) return parts;
        start = p + 1;
    }
}

double SecondsOption(const std::string& option, const std::string& s) {
    const char* expected = "a positive number of seconds";
    // strtod skips leading blanks by itself, and on an empty text it stops at the terminator as if
    // all had been read. Both must be caught before the call.
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) Refuse(option, expected, s);
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    // The end test refuses trailing text such as "0.1s", and ERANGE a number too large or too
    // small for a double. strtod also reads "inf" and "nan" without an error, hence isfinite.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v) || !(v > 0)) Refuse(option, expected, s);
    return v;
}

// "auto" sets only the flag and leaves renderScale as it was; a number sets the scale and clears
// the flag.
void RenderScaleOption(const std::string& s, AppOptions& o) {
    const char* expected = "auto, or a number from 0.5 to 1";
    if (s == "auto") {
        o.adaptRenderScale = true;
        return;
    }
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) Refuse("--render-scale", expected, s);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (*end != '\0' || !(v >= 0.5 && v <= 1)) Refuse("--render-scale", expected, s);
    o.renderScale = static_cast<float>(v);
    o.adaptRenderScale = false;
}

// The separator is a lower-case x: "540x1170" gives two parts, "540" and "540x1170x2" are refused
// by their count. Width and height are stored only once both have passed.
void SizeOption(const std::string& s, AppOptions& o) {
    const std::string expected = "WxH: two whole numbers of pixels from 1 to " + std::to_string(kMaxPixels);
    auto parts = Split(s, 'x');
    if (parts.size() != 2) Refuse("--size", expected, s);
    auto w = ParseWhole(parts[0], kMaxPixels), h = ParseWhole(parts[1], kMaxPixels);
    if (!w || !h || !poseway::IsScreenSize(static_cast<double>(*w), static_cast<double>(*h)))
        Refuse("--size", expected, s);
    o.width = static_cast<int>(*w);
    o.height = static_cast<int>(*h);
}

// Reads o.width and o.height, so it has to run after SizeOption. Without --size the insets are
// held against the default 540x1170.
void SafeAreaOption(const std::string& s, AppOptions& o) {
    const std::string expected = "L,T,R,B: four whole numbers of pixels from 0 that leave part of the " +
                                 std::to_string(o.width) + "x" + std::to_string(o.height) + " screen";
    auto parts = Split(s, ',');
    if (parts.size() != 4) Refuse("--safe-area", expected, s);
    int v[4];
    for (int i = 0; i < 4; ++i) {
        // The cap on each inset makes the cast to int fit; whether the four together suit the
        // screen is left to IsSafeArea.
        auto n = ParseWhole(parts[i], kMaxPixels);
        if (!n) Refuse("--safe-area", expected, s);
        v[i] = static_cast<int>(*n);
    }
    if (!poseway::IsSafeArea(glm::vec4(v[0], v[1], v[2], v[3]), o.width, o.height)) Refuse("--safe-area", expected, s);
    o.safeLeft = v[0];
    o.safeTop = v[1];
    o.safeRight = v[2];
    o.safeBottom = v[3];
}

// `given` changes just the name in the message, so that someone who typed no --content can tell
// that the path is the default one.
void ContentOption(const std::string& dir, bool given) {
    const std::string option = given ? "--content" : "--content (default)";
    std::error_code ec;
    // The error_code overload reports a failed lookup through the returned status instead of an
    // exception, so it ends in one of the refusals below.
    auto status = fs::status(dir, ec);
    if (!fs::exists(status)) Refuse(option, "a content directory", dir, "which does not exist");
    if (!fs::is_directory(status)) Refuse(option, "a content directory", dir, "which is not a directory");
}

// Screenshots go into the directory as the run goes; make sure now that it is one.
void ScreenshotOption(const std::string& dir) {
    const char* expected = "a directory that exists or can be created";
    if (dir.empty()) Refuse("--screenshot", expected, dir);
    std::error_code ec;
    auto status = fs::status(dir, ec);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) Refuse("--screenshot", expected, dir, "which is not a directory");
        return;
    }
    // Creates missing parents too. This is a lasting effect of parsing, which is why ParseOptions
    // calls this check last.
    fs::create_directories(dir, ec);
    if (ec) Refuse("--screenshot", expected, dir, "which cannot be created: " + ec.message());
}

// On Linux /proc/self/exe leads to the running binary with symbolic links resolved, whatever the
// working directory: /opt/game/poseway gives /opt/game/content. Where that link cannot be read,
// argv[0] is taken relative to the working directory.
std::string DefaultContentDir(const char* argv0) {
    std::error_code ec;
    auto exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = fs::absolute(argv0);
    return (exe.parent_path() / "content").string();
}

}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& o, int& exitCode) {
    return ParseOptions(argc, argv, o, exitCode, std::cerr);
}

// Works in two passes: CLI11 collects the texts, then the checks below convert them. Flags and
// plain strings are bound straight to `o`, so after a false return `o` may be partly filled and
// should not be used.
bool ParseOptions(int argc, char** argv, AppOptions& o, int& exitCode, std::ostream& errors) {
    CLI::App app{"Poseway"};
    // Every value is taken as text and checked below, so that each option has one message of its own.
    std::string frames, maxFrames, dt, seed, every, size, safeArea, levels, renderScale;
    app.add_flag("--headless", o.headless, "Run without a window, with scripted input");
    app.add_option("--frames", frames, "Frames to run (headless), a whole number")->type_name("N");
    app.add_option("--max-frames", maxFrames, "With --levels: give up (exit 1) after this many frames")->type_name("N");
    app.add_option("--dt", dt, "Fixed frame time (headless), a positive number of seconds")->type_name("SECONDS");
    app.add_option("--seed", seed, "Random seed, a whole number from 0 to 2^64-1")->type_name("S");
    app.add_option("--content", o.contentDir, "Content directory (default: content/ next to the executable)")
        ->type_name("DIR");
    app.add_option("--screenshot", o.screenshotDir, "Render offscreen and write PNGs into this directory")
        ->type_name("DIR");
    app.add_option("--screenshot-every", every, "Frames between screenshots, a positive whole number")->type_name("K");
    app.add_option("--size", size, "Window size WxH in pixels")->type_name("WxH");
    app.add_option("--safe-area", safeArea, "Emulated safe-area insets L,T,R,B in pixels")->type_name("L,T,R,B");
    app.add_option("--autoplay", o.autoplay, "Scripted play: perfect, miss, idle or fall")->type_name("MODE");
    app.add_option("--levels", levels, "Stop after this many stages have ended")->type_name("N");
    app.add_option("--summary", o.summary, "Write a JSON summary of the ended stages")->type_name("FILE");
    app.add_flag("--effects-preview", o.effectsPreview, "Play each world effect once in front of the camera");
    app.add_option("--record", o.record, "Write every input of the run, for --replay, into this file when it ends")
        ->type_name("FILE");
    app.add_option("--replay", o.replay, "Play a recording back headless and check that it ends the same")
        ->type_name("FILE");
    app.add_option("--audio-out", o.audioOut, "Headless: write the run's mix as a 16-bit stereo WAV at 48 kHz")
        ->type_name("FILE.wav");
    app.add_flag("--mute", o.mute, "Play silently");
    app.add_option(
           "--render-scale", renderScale,
           "Draw the 3D view at this fraction of the screen's size (0.5 to 1), or auto: as the frame time allows")
        ->type_name("auto|SCALE");
    app.add_flag("--check", o.check,
                 "Load and check the content without playing: print every error and warning, exit 0 or 2");
    // Unknown arguments are collected instead of thrown, so that the code below can refuse the
    // first one in the same form as a bad value.
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 reports --help as an exception with exit code 0; app.exit prints the help, and the
        // program then stops with success.
        if (e.get_exit_code() == 0) {
            exitCode = app.exit(e);
            return false;
        }
        // These are errors CLI11 finds itself, such as an option without its value. Folding keeps
        // the refusal on one line.
        errors << engine::FoldLines(e.what()) << " (see --help)\n";
        exitCode = kExitRefused;
        return false;
    }
    try {
        if (!app.remaining().empty()) {
            auto extra = app.remaining().front();
            // A leading dash is taken for a mistyped option and named as such. Another stray word
            // has no option to name, so it is reported under "poseway".
            if (!extra.empty() && extra[0] == '-') RefuseWithout(extra, "a known option (see --help)");
            Refuse("poseway", "options only (see --help)", extra);
        }
        // Counts are stored as long long with -1 for "not given"; this limit keeps the cast from
        // turning a huge number negative.
        constexpr uint64_t kMaxCount = LLONG_MAX;
        // count() tells an absent option, which keeps its default, from one given as "", which
        // goes on to the check and is refused.
        if (app.count("--frames"))
            o.frames =
                static_cast<long long>(WholeOption("--frames", frames, 0, kMaxCount, "a whole number of frames"));
        if (app.count("--max-frames"))
            o.maxFrames = static_cast<long long>(
                WholeOption("--max-frames", maxFrames, 1, kMaxCount, "a positive whole number of frames"));
        if (app.count("--dt")) o.dt = SecondsOption("--dt", dt);
        if (app.count("--seed"))
            o.seed = WholeOption("--seed", seed, 0, UINT64_MAX, "a whole number from 0 to 18446744073709551615");
        if (app.count("--screenshot-every"))
            o.screenshotEvery = static_cast<int>(
                WholeOption("--screenshot-every", every, 1, INT_MAX, "a positive whole number of frames"));
        if (app.count("--size")) SizeOption(size, o);
        if (app.count("--safe-area")) SafeAreaOption(safeArea, o);
        if (app.count("--render-scale")) RenderScaleOption(renderScale, o);
        if (app.count("--autoplay") && !poseway::Autoplay::ModeNamed(o.autoplay))
            Refuse("--autoplay", poseway::Autoplay::kModeNames, o.autoplay);
        if (app.count("--levels")) {
            o.levels =
                static_cast<int>(WholeOption("--levels", levels, 1, INT_MAX, "a positive whole number of stages"));
            // o.frames starts at -1, so zero or more means that --frames was given, `--frames 0`
            // included.
            if (o.frames >= 0)
                RefuseWithout("--frames", "either --frames or --levels: --max-frames caps a --levels run");
        }
        // Has to follow the --levels block: o.levels is still -1 here only if that option was
        // absent.
        if (o.maxFrames >= 0 && o.levels < 0) RefuseWithout("--max-frames", "--levels as well");
        if (app.count("--audio-out")) {
            const auto& a = o.audioOut;
            // Requires at least one character before the extension: "a.wav" passes, ".wav" does
            // not. The length test also comes first to keep a.size() - 4 from wrapping below zero.
            // The comparison is case-sensitive.
            if (a.size() < 5 || a.compare(a.size() - 4, 4, ".wav") != 0)
                Refuse("--audio-out", "a file name ending in .wav", a);
            // A replay runs headless even without --headless, so either one will do.
            if (!o.headless && o.replay.empty())
                RefuseWithout("--audio-out", "--headless as well: the window plays to the audio device");
        }
        // A file given as "" would read as no file at all.
        for (const char* option : {"--summary", "--record", "--replay"})
            if (app.count(option) && app.get_option(option)->as<std::string>().empty())
                Refuse(option, "a file name", "");
        bool contentGiven = app.count("--content") > 0;
        if (!contentGiven) o.contentDir = DefaultContentDir(argv[0]);
        ContentOption(o.contentDir, contentGiven);
        // Kept last because it may create the directory: a command line refused by an earlier
        // check leaves nothing on disk.
        if (app.count("--screenshot")) ScreenshotOption(o.screenshotDir);
    } catch (const BadOption& b) {
        errors << b.option << ": " << b.message << "\n";
        exitCode = kExitRefused;
        return false;
    }
    return true;
}

// Size and insets are parameters because the real surface can differ from the one asked for: a
// window passes its drawable size, a headless run the size in the options.
RunOptions RunOptionsFrom(const AppOptions& o, glm::ivec2 size, glm::vec4 safeArea) {
    RunOptions ro;
    auto& so = ro.session;
    so.contentDir = o.contentDir;
    so.seed = o.seed;
    so.width = size.x;
    so.height = size.y;
    // The vector holds left, top, right, bottom in x, y, z, w.
    so.safeLeft = safeArea.x;
    so.safeTop = safeArea.y;
    so.safeRight = safeArea.z;
    so.safeBottom = safeArea.w;
    ro.autoplay = o.autoplay;
    ro.effectsPreview = o.effectsPreview;
    // "No stage limit" is -1 in AppOptions and 0 in RunOptions.
    ro.levels = o.levels > 0 ? o.levels : 0;
    ro.mute = o.mute;
    ro.renderScale = o.renderScale;
    ro.adaptRenderScale = o.adaptRenderScale;
    return ro;
}

}  // namespace app
