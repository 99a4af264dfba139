#pragma once
// One running game: a world with its facilities, the content loader and the
// game scene loaded from content. The executable and the scenario tests both
// boot through it, so that tests run the real scene.
#include "engine/content/ContentLoader.h"
#include "engine/scene/World.h"

#include <memory>
#include <string>

namespace poseway {

struct SessionOptions {
    std::string contentDir = "content";
    std::string scene = "scenes/game.json";
    uint64_t seed = 1;
};

class GameSession {
public:
    // Throws engine::ContentError for bad content; builds nothing then.
    explicit GameSession(const SessionOptions& options);
    ~GameSession();

    engine::World& GetWorld() { return *_world; }
    engine::ContentLoader& GetLoader() { return *_loader; }
    engine::Node& GetSceneRoot() { return *_sceneRoot; }
    void Step(float dt) { _world->Step(dt); }

private:
    std::unique_ptr<engine::ContentRegistry> _registry;
    std::unique_ptr<engine::ContentLoader> _loader;
    std::unique_ptr<engine::World> _world;
    engine::Node* _sceneRoot = nullptr;
};

}  // namespace poseway
