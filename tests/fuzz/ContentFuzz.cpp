// Scene and template files through the registry: parsed and checked against
// every type the game registers, the way the game loads its scene. What loads
// is then played for a few frames headless, so that what the loaders accept is
// also what the game can build and run: a scene as the game's scene, any other
// template built into the running game scene and destroyed again.
#include "tests/fuzz/FuzzScratch.h"

#include "game/GameSession.h"

#include "engine/content/Template.h"
#include "engine/core/Log.h"
#include "engine/di/Container.h"
#include "engine/scene/Node.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 3;

poseway::SessionOptions Options(const std::string& scene) {
    poseway::SessionOptions o;
    o.contentDir = fuzz::Scratch::Get().root;
    o.scene = scene;
    return o;
}

// The game's own scene, booted once: templates are built into it and destroyed, one at a time.
poseway::GameSession& Stage() {
    static poseway::GameSession session(Options("scenes/game.json"));
    return session;
}

void Play(poseway::GameSession& session) {
    for (int i = 0; i < kFrames; ++i) session.Step(kDt);
    // With FUZZ_VERBOSE, as far as a seed gets.
    static const bool verbose = std::getenv("FUZZ_VERBOSE") != nullptr;
    if (verbose) std::fprintf(stderr, "played %d frames\n", kFrames);
}

void PlayScene(const std::string& path) {
    try {
        poseway::GameSession session(Options(path));
        Play(session);
    } catch (const engine::ContentError& e) {
        fuzz::Scratch::Report(e);
    } catch (const engine::di::ResolveError&) {
        // A scene without what the composition root needs: refused as the executable refuses it.
    }
}

void PlayTemplate(const engine::Template& tmpl) {
    auto& session = Stage();
    engine::Node& built = engine::Instantiate(session.GetWorld(), tmpl, &session.GetSceneRoot());
    Play(session);
    session.GetWorld().Destroy(built);
    session.Step(kDt);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& scratch = fuzz::Scratch::Get();
    engine::Log::SetQuiet(true);  // the game's log lines, a few a frame, are not findings
    const std::string path = "fuzz/input.json";
    std::shared_ptr<const engine::Template> tmpl;
    try {
        tmpl = scratch.loader->CheckTemplateText(path, std::string(reinterpret_cast<const char*>(data), size));
    } catch (const engine::ContentError& e) {
        fuzz::Scratch::Report(e);
        return 0;
    }
    if (tmpl->CountComponents("GameLifetimeScope") > 0) {
        scratch.Write("input.json", data, size);
        PlayScene(path);
    } else {
        PlayTemplate(*tmpl);
    }
    return 0;
}
