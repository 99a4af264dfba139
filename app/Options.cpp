#include "Options.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

namespace {

bool ParsePair(const std::string& s, char sep, int& a, int& b) {
    auto p = s.find(sep);
    if (p == std::string::npos) return false;
    try {
        a = std::stoi(s.substr(0, p));
        b = std::stoi(s.substr(p + 1));
    } catch (...) {
        return false;
    }
    return a > 0 && b > 0;
}

std::string DefaultContentDir(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::canonical("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0);
    return (exe.parent_path() / "content").string();
}

}  // namespace

bool ParseOptions(int argc, char** argv, AppOptions& o, int& exitCode) {
    CLI::App app{"Poseway"};
    std::string size, safeArea;
    app.add_flag("--headless", o.headless, "Run without a window, with scripted input");
    app.add_option("--frames", o.frames, "Frames to run (headless)");
    app.add_option("--dt", o.dt, "Fixed frame time in seconds (headless)")->check(CLI::PositiveNumber);
    app.add_option("--seed", o.seed, "Random seed");
    app.add_option("--content", o.contentDir, "Content directory (default: content/ next to the executable)");
    app.add_option("--screenshot", o.screenshotDir, "Render offscreen and write PNGs into this directory");
    app.add_option("--screenshot-every", o.screenshotEvery, "Frames between screenshots")->check(CLI::PositiveNumber);
    app.add_option("--size", size, "Window size WxH in pixels");
    app.add_option("--safe-area", safeArea, "Emulated safe-area insets L,T,R,B in pixels");
    app.add_option("--autoplay", o.autoplay, "Scripted play: perfect, miss or idle")
        ->check(CLI::IsMember({"perfect", "miss", "idle"}));
    app.add_option("--levels", o.levels, "Stop after this many stages have ended");
    app.add_option("--summary", o.summary, "Write a JSON summary of the ended stages");
    app.add_flag("--effects-preview", o.effectsPreview, "Play each world effect once in front of the camera");
    app.add_option("--record", o.record, "Write every input of the run, for --replay, into this file when it ends");
    app.add_option("--replay", o.replay, "Play a recording back headless and check that it ends the same");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exitCode = app.exit(e);
        return false;
    }
    if (!size.empty() && !ParsePair(size, 'x', o.width, o.height)) {
        std::cerr << "--size: expected WxH with positive numbers, found " << size << "\n";
        exitCode = 1;
        return false;
    }
    if (!safeArea.empty()) {
        int v[4];
        if (std::sscanf(safeArea.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]) != 4 || v[0] < 0 || v[1] < 0 ||
            v[2] < 0 || v[3] < 0) {
            std::cerr << "--safe-area: expected L,T,R,B with non-negative numbers, found " << safeArea << "\n";
            exitCode = 1;
            return false;
        }
        o.safeLeft = v[0];
        o.safeTop = v[1];
        o.safeRight = v[2];
        o.safeBottom = v[3];
    }
    if (o.contentDir.empty()) o.contentDir = DefaultContentDir(argv[0]);
    return true;
}
