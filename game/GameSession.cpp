#include "game/GameSession.h"

#include "game/GameContent.h"

#include "engine/content/ContentRegistry.h"

namespace poseway {

GameSession::GameSession(const SessionOptions& options)
    : _registry(std::make_unique<engine::ContentRegistry>()), _world(std::make_unique<engine::World>()) {
    RegisterGameContent(*_registry);
    _loader = std::make_unique<engine::ContentLoader>(*_registry, options.contentDir);
    _world->GetRandom().SetSeed(options.seed);
    // Everything is checked before anything is built.
    auto scene = _loader->LoadTemplate(options.scene);
    _sceneRoot = &engine::Instantiate(*_world, *scene);
}

GameSession::~GameSession() = default;

}  // namespace poseway
