#pragma once
// Answers the game's events in the frame they happen: every wall passed,
// mate won, follower knocked down, wall stop and fail plays its answer from
// content (see EventAnswer): a burst from the world effects' pool, a word
// popping on the overlay over the place, a kick of the camera. Clean passes
// in a row make the streak that the wall's answer grows with. At each Ready
// every word and every world effect still playing ends, so that the next
// level starts clean. It answers; it changes nothing in the run.
#include "game/actors/player/PassPanelInfo.h"
#include "game/directors/IGameStateDirector.h"

#include "engine/content/ContentLoader.h"
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

#include <memory>

namespace poseway {

class CameraKick;
class DoppelPool;
class PlayerPool;
class PopWordLayer;
class WorldEffect;

class EventAnswers : public engine::Component {
public:
    // Answer templates, each with an EventAnswer on its root.
    std::shared_ptr<const engine::Template> wallPass;
    std::shared_ptr<const engine::Template> mateWon;
    std::shared_ptr<const engine::Template> followerDown;
    std::shared_ptr<const engine::Template> hit;
    // A pass this near the hole's middle, as a fraction of the way to its edge, is clean.
    float cleanWithin = 0.5f;

    void Construct(IGameStateDirector& gameStateDirector, PlayerPool& playerPool, DoppelPool& doppelPool,
                   WorldEffect& worldEffect, PopWordLayer& words);

    int GetStreak() const { return _streak; }

protected:
    void Start() override;

private:
    void OnPass(const PassPanelInfo& pass);
    void Answer(const std::shared_ptr<const engine::Template>& answer, glm::vec3 at, int streak, bool off);
    void EndAll();

    IGameStateDirector* _gameStateDirector = nullptr;
    PlayerPool* _playerPool = nullptr;
    DoppelPool* _doppelPool = nullptr;
    WorldEffect* _worldEffect = nullptr;
    PopWordLayer* _words = nullptr;
    engine::Ref<CameraKick> _kick;
    int _streak = 0;
};

}  // namespace poseway
