#pragma once
// The executable's command line: every value is checked here, so that a bad
// one stops the program with one line naming the option, before anything loads.
#include "app/runner/Runner.h"

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

namespace app {

struct AppOptions {
    bool headless = false;
    long long frames = -1;     // headless: frames to run; -1 runs until the stages are done (or 600 frames)
    long long maxFrames = -1;  // headless with levels: give up after this many frames; -1 never
    std::optional<double> dt;  // a fixed frame time; without it, 1/60 s headless and the real clock on the web
    uint64_t seed = 1;
    std::string contentDir;
    std::string screenshotDir;
    int screenshotEvery = 30;
    int width = 540, height = 1170;
    int safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    std::string autoplay;  // perfect | miss | idle
    int levels = -1;
    std::string summary;
    bool effectsPreview = false;
    std::string record;    // write the input of the run here when it ends
    std::string replay;    // play this recording back headless
    std::string audioOut;  // headless: write the run's mix here (16-bit stereo WAV, 48 kHz)
    bool mute = false;
    // --render-scale: a fixed scale for the screen's cameras, or "auto" (adapted to the frame time).
    float renderScale = 1;
    bool adaptRenderScale = false;
    bool check = false;  // load and check the content, then exit
};

// Exit statuses of the executable.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;   // the run did not do what was asked: an output not written, a cap reached
inline constexpr int kExitRefused = 2;  // bad options or bad content

// Parses argv; returns false and sets `exitCode` when the program should stop (help, bad options).
// Creates the screenshot directory when it is missing.
bool ParseOptions(int argc, char** argv, AppOptions& options, int& exitCode);
// The same, with the line of a refusal written to `errors` instead of standard error.
bool ParseOptions(int argc, char** argv, AppOptions& options, int& exitCode, std::ostream& errors);

// What the frame driver needs of the options, for a screen of `size` pixels with the given insets.
RunOptions RunOptionsFrom(const AppOptions& options, glm::ivec2 size, glm::vec4 safeArea);

}  // namespace app
