#pragma once
// The composition root of the game scene: registers every service,
// presenter and scene view in one list and builds the object graph when the
// scene starts. It lives in the scene, on the first node, so that it runs
// before any other component wakes.
#include "engine/di/Container.h"
#include "engine/scene/Component.h"

namespace poseway {

// The build's development flag, read once while the root configures.
#ifdef POSEWAY_DEVELOPMENT
inline constexpr bool kDevelopmentBuild = true;
#else
inline constexpr bool kDevelopmentBuild = false;
#endif

class GameLifetimeScope : public engine::Component {
public:
    // The registrations, in the order of the game's list.
    static void Configure(engine::di::ContainerBuilder& builder, bool isDevelopmentBuild);
    // The head of that list: the actors' presenters, services and scene views.
    static void ConfigureActors(engine::di::ContainerBuilder& builder);

    engine::di::Container* GetContainer() const { return _container.get(); }
    // Overrides the development flag for the next build (tests of both kinds of build).
    static void SetDevelopmentOverride(int flag);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<engine::di::Container> _container;
    static inline int _developmentOverride = -1;
};

}  // namespace poseway
