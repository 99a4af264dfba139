#pragma once
// One running game: a world with its facilities, the content loader and the
// game scene loaded from content. The executable, the scenario tests and the
// benchmarks all boot through it, so that they run the real scene.
#include "engine/scene/World.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class GpuContext;
class ContentLoader;
class ContentRegistry;
class Shader;
}  // namespace engine

namespace poseway {

struct SessionOptions {
    std::string contentDir = "content";
    std::string scene = "scenes/game.json";
    uint64_t seed = 1;
    int width = 540, height = 1170;
    // Safe-area insets in pixels: left, top, right, bottom.
    float safeLeft = 0, safeTop = 0, safeRight = 0, safeBottom = 0;
    // Null runs the null renderer (headless).
    engine::GpuContext* gpu = nullptr;
};

class GameSession {
public:
    // Throws engine::ContentError for bad content (and engine::di::ResolveError
    // for a scene missing what the composition root needs); builds nothing then.
    explicit GameSession(const SessionOptions& options);
    ~GameSession();
    // Loads and checks the content a session would (the scene, what it names and
    // the fonts) without building or playing anything. Throws engine::ContentError
    // with every mistake; `warnings` gets the warnings either way.
    // `buildShader`, when given, builds each shader the content uses and throws what a draw would.
    static void Check(const SessionOptions& options, std::vector<std::string>& warnings,
                      const std::function<void(const engine::Shader&)>& buildShader = {});

    engine::World& GetWorld() { return *_world; }
    engine::ContentLoader& GetLoader() { return *_loader; }
    engine::Node& GetSceneRoot() { return *_sceneRoot; }
    void Step(float dt) { _world->Step(dt); }
    // Resolves a registration of the scene's composition root.
    template <class T>
    T& Resolve();

private:
    std::unique_ptr<engine::ContentRegistry> _registry;
    std::unique_ptr<engine::ContentLoader> _loader;
    std::unique_ptr<engine::World> _world;
    engine::Node* _sceneRoot = nullptr;
};

}  // namespace poseway

#include "game/GameLifetimeScope.h"

template <class T>
T& poseway::GameSession::Resolve() {
    return _world->FindComponent<GameLifetimeScope>(true)->GetContainer()->Resolve<T>();
}
