#pragma once
// Fireworks over the finish line: when a run ends there (not at a wall), asks
// the world effects for a few bursts around a node, one after another, until
// the next level is set up.
#include "game/directors/IGameStateDirector.h"
#include "game/effects/IWorldEffectController.h"

#include "engine/core/Handle.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Cancellation.h"
#include "engine/tasks/Task.h"

#include <glm/glm.hpp>

#include <vector>

namespace poseway {

class FinishFireworks : public engine::Component {
public:
    // The bursts' places are offsets from this node (the cameras' target, which stands on the runner).
    engine::Ref<engine::Node> around;
    std::vector<glm::vec3> offsets;
    float interval = 0.35f;
    int bursts = 8;

    void Construct(IGameStateDirector& gameStateDirector, IWorldEffectController& worldEffects) {
        _gameStateDirector = &gameStateDirector;
        _worldEffects = &worldEffects;
    }

protected:
    void Start() override;
    void OnDestroy() override { _show.Cancel(); }

private:
    engine::Task<> Play(engine::CancellationToken token);

    IGameStateDirector* _gameStateDirector = nullptr;
    IWorldEffectController* _worldEffects = nullptr;
    engine::CancellationSource _show;
};

}  // namespace poseway
