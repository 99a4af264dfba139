#pragma once
// The executable's command line.
#include <cstdint>
#include <string>

struct AppOptions {
    bool headless = false;
    int frames = -1;  // headless: frames to run; -1 runs until the stages are done or forever
    double dt = 1.0 / 60.0;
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
    std::string record;  // write the input of the run here when it ends
    std::string replay;  // play this recording back headless
};

// Parses argv; returns false and sets `exitCode` when the program should stop (help, bad options).
bool ParseOptions(int argc, char** argv, AppOptions& options, int& exitCode);
