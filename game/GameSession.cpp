#include "game/GameSession.h"

#include "game/GameContent.h"

#include "engine/content/ContentRegistry.h"
#include "engine/core/StartupTrace.h"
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
    engine::StartupMark("registry");
    world.GetRandom().SetSeed(options.seed);
    engine::PhysicsWorld::Attach(world);
    engine::TweenRunner::Attach(world);
    // The offline stand-in: the game talks to no network.
    world.SetModule<engine::SocialSdk>(std::make_unique<engine::OfflineSocialSdk>());
    engine::InstallUi(world, options.width, options.height);
    world.GetModule<engine::Screen>()->SetSafeAreaInsets(options.safeLeft, options.safeTop, options.safeRight,
                                                         options.safeBottom);
    engine::StartupMark("modules");
    auto& renderer = engine::Renderer::Attach(world, options.gpu);
    engine::StartupMark("renderer");
    if (!renderer.IsNull()) {
        // The walls' silhouettes are drawn when their walls come into view, not all at the start.
        renderer.SetDrawOnlySeenTargets(true);
        const std::string fonts = options.contentDir + "/fonts/";
        auto* overlay = world.GetModule<engine::Overlay>();
        overlay->SetTextShaper(std::make_unique<engine::FontCache>(fonts + "DejaVuSans.ttf", fonts + "DejaVuSans-Bold.ttf"));
        renderer.SetOverlay([overlay]() -> const engine::DrawList2D& { return overlay->GetDrawList(); });
        renderer.SetDefaultFontLoader([fonts] { return engine::Font::Load(fonts + "DejaVuSans-Bold.ttf", 64); });
    }
    engine::StartupMark("fonts");
    // Everything is checked before anything is built.
    auto scene = _loader->LoadTemplate(options.scene);
    engine::StartupMark("scene loaded");
    _sceneRoot = &engine::Instantiate(world, *scene);
    engine::StartupMark("scene built");
}

GameSession::~GameSession() = default;

}  // namespace poseway
