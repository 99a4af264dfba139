// Poseway: the window on a desktop or phone, or the headless runner.
#include "Options.h"

#include "game/GameSession.h"

#include "engine/content/ContentRegistry.h"
#include "engine/di/Container.h"

#include <iostream>

namespace {

int RunHeadless(const AppOptions& o) {
    poseway::SessionOptions so;
    so.contentDir = o.contentDir;
    so.seed = o.seed;
    poseway::GameSession session(so);
    int frames = o.frames < 0 ? 600 : o.frames;
    for (int i = 0; i < frames; ++i) session.Step(static_cast<float>(o.dt));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    int exitCode = 0;
    if (!ParseOptions(argc, argv, options, exitCode)) return exitCode;
    try {
        return RunHeadless(options);
    } catch (const engine::ContentError& e) {
        std::cerr << e.what() << "\n";
        return 2;
    } catch (const engine::di::ResolveError& e) {
        std::cerr << "scenes/game.json: /: " << e.what() << "\n";
        return 2;
    }
}
