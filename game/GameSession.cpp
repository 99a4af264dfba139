#include "game/GameSession.h"

#include "game/GameContent.h"

#include "engine/content/ContentRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Renderer.h"
#include "engine/social/OfflineSocialSdk.h"
#include "engine/tween/Tween.h"
#include "engine/ui/FontCache.h"
#include "engine/ui/Overlay.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Ui.h"

namespace poseway {

GameSession::GameSession(const SessionOptions& options)
    : _registry(std::make_unique<engine::ContentRegistry>()), _world(std::make_unique<engine::World>()) {
    RegisterGameContent(*_registry);
    _loader = std::make_unique<engine::ContentLoader>(*_registry, options.contentDir);
    auto& world = *_world;
    world.GetRandom().SetSeed(options.seed);
    engine::PhysicsWorld::Attach(world);
    engine::TweenRunner::Attach(world);
    // The offline stand-in: the game talks to no network.
    world.SetModule<engine::SocialSdk>(std::make_unique<engine::OfflineSocialSdk>());
    engine::InstallUi(world, options.width, options.height);
    world.GetModule<engine::Screen>()->SetSafeAreaInsets(options.safeLeft, options.safeTop, options.safeRight,
                                                         options.safeBottom);
    auto& renderer = engine::Renderer::Attach(world, options.gpu);
    if (!renderer.IsNull()) {
        const std::string fonts = options.contentDir + "/fonts/";
        for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) engine::Font::Check(fonts + face, std::string("fonts/") + face);
        auto* overlay = world.GetModule<engine::Overlay>();
        overlay->SetTextShaper(std::make_unique<engine::FontCache>(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf"));
        renderer.SetOverlay([overlay]() -> const engine::DrawList2D& { return overlay->GetDrawList(); });
        renderer.SetDefaultFont(engine::Font::Load(fonts + "DejaVuSans-Bold.ttf", 64));
    }
    // Everything is checked before anything is built.
    auto scene = _loader->LoadTemplate(options.scene);
    // The game's scene needs its composition root; other scenes (the benchmarks' empty one) may do without.
    const int roots = scene->CountComponents("GameLifetimeScope");
    if (roots > 1 || (roots == 0 && options.scene == SessionOptions().scene))
        throw engine::ContentError(options.scene, "/", "expected one GameLifetimeScope, the composition root, found " +
                                                           std::to_string(roots));
    _sceneRoot = &engine::Instantiate(world, *scene);
}

GameSession::~GameSession() = default;

}  // namespace poseway
