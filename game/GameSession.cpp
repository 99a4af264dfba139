#include "game/GameSession.h"

#include "game/GameContent.h"

#include "engine/content/ContentLoader.h"
#include "engine/content/ContentRegistry.h"
#include "engine/core/StartupTrace.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/social/OfflineSocialSdk.h"
#include "engine/tween/Tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"

#include <array>
#include <exception>
#include <future>
#include <optional>

namespace poseway {

namespace {
// A page built without threads checks on the one it has.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr auto kAside = std::launch::deferred;
#else
constexpr auto kAside = std::launch::async;
#endif
// The scene, checked whole.
std::shared_ptr<const engine::Template> LoadScene(engine::ContentLoader& loader, const SessionOptions& options) {
    auto scene = loader.LoadTemplate(options.scene);
    // The game's scene needs its composition root; other scenes (the benchmarks' empty one) may do without.
    const int roots = scene->CountComponents("GameLifetimeScope");
    if (roots > 1 || (roots == 0 && options.scene == SessionOptions().scene))
        throw engine::ContentError(
            options.scene, "/", "expected one GameLifetimeScope, the composition root, found " + std::to_string(roots));
    return scene;
}

const char* const kFaces[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Mistakes found apart (the fonts, the scene) as one error: the first, with every line.
class Mistakes {
public:
    void Add(const engine::ContentError& e) {
        if (!_first) _first = e;
        if (e.all.empty()) _lines.push_back(e.what());
        _lines.insert(_lines.end(), e.all.begin(), e.all.end());
    }
    void ThrowAny() {
        if (!_first) return;
        _first->all = _lines;
        throw *_first;
    }

private:
    std::optional<engine::ContentError> _first;
    std::vector<std::string> _lines;
};

}  // namespace

void GameSession::Check(const SessionOptions& options, std::vector<std::string>& warnings,
                        const std::function<void(const engine::Shader&)>& buildShader) {
    engine::ContentRegistry registry;
    RegisterGameContent(registry);
    engine::ContentLoader loader(registry, options.contentDir);
    Mistakes mistakes;
    for (const char* face : kFaces) try {
            engine::Font::ReadChecked(options.contentDir + "/fonts/" + face, std::string("fonts/") + face);
        } catch (const engine::ContentError& e) {
            mistakes.Add(e);
        }
    try {
        LoadScene(loader, options);
    } catch (const engine::ContentError& e) {
        mistakes.Add(e);
    }
    // The shaders that loaded, also past another file's mistake.
    if (buildShader)
        for (auto& shader : loader.LoadedAssets<engine::Shader>()) try {
                buildShader(*shader);
            } catch (const engine::ContentError& e) {
                mistakes.Add(e);
            }
    warnings = loader.GetWarnings();
    mistakes.ThrowAny();
}

GameSession::GameSession(const SessionOptions& options)
    : _registry(std::make_unique<engine::ContentRegistry>()), _world(std::make_unique<engine::World>()) {
    RegisterGameContent(*_registry);
    _loader = std::make_unique<engine::ContentLoader>(*_registry, options.contentDir);
    auto& world = *_world;
    engine::StartupMark("registry");
    world.GetRandom().SetSeed(options.seed);
    // In this order: hooks of one phase and order run in it, and the modules go in reverse.
    world.AttachModule<engine::PhysicsWorld>();
    world.AttachModule<engine::TweenRunner>();
    // The offline stand-in: the game talks to no network.
    world.AttachModule<engine::SocialSdk, engine::OfflineSocialSdk>();
    world.AttachModule<engine::Screen>(options.width, options.height)
        .SetSafeAreaInsets(options.safeLeft, options.safeTop, options.safeRight, options.safeBottom);
    world.AttachModule<engine::EventSystem>();
    world.AttachModule<engine::Overlay>();
    engine::StartupMark("modules");
    auto& renderer = world.AttachModule<engine::Renderer>(options.gpu);
    engine::StartupMark("renderer");
    // The fonts are checked while the scene loads, on a second thread: both are
    // pure reading. A bad font is still the error told first, and nothing is
    // built before both are checked.
    using Faces = std::array<std::shared_ptr<const engine::Font::File>, 2>;
    const std::string fonts = options.contentDir + "/fonts/";
    std::future<Faces> faces;
    if (!renderer.IsNull())
        faces = std::async(kAside, [fonts] {
            Faces out;
            for (int i = 0; i < 2; ++i)
                out[i] = engine::Font::ReadChecked(fonts + kFaces[i], std::string("fonts/") + kFaces[i]);
            return out;
        });
    // Everything is checked before anything is built.
    std::shared_ptr<const engine::Template> scene;
    std::exception_ptr sceneError;
    try {
        scene = LoadScene(*_loader, options);
    } catch (...) {
        sceneError = std::current_exception();
    }
    if (faces.valid()) {
        Faces checked;
        try {
            checked = faces.get();
        } catch (const engine::ContentError& fontError) {
            // A bad font is told first, and the scene's mistakes after it.
            Mistakes mistakes;
            mistakes.Add(fontError);
            try {
                if (sceneError) std::rethrow_exception(sceneError);
            } catch (const engine::ContentError& e) {
                mistakes.Add(e);
            } catch (...) {
            }
            mistakes.ThrowAny();
        }
        // The walls' silhouettes are drawn when their walls come into view, not all at the start.
        renderer.SetDrawOnlySeenTargets(true);
        auto* overlay = world.GetModule<engine::Overlay>();
        overlay->SetTextShaper(std::make_unique<engine::FontCache>(
            fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf", checked[0], checked[1]));
        renderer.SetOverlay([overlay]() -> const engine::DrawList2D& { return overlay->GetDrawList(); });
        renderer.SetDefaultFontLoader([bold = checked[1]] { return engine::Font::Load(bold, 64); });
    }
    if (sceneError) std::rethrow_exception(sceneError);
    engine::StartupMark("scene and fonts loaded");
    _sceneRoot = &engine::Instantiate(world, *scene);
    engine::StartupMark("scene built");
}

GameSession::~GameSession() = default;

}  // namespace poseway
