#pragma once
// Plays the game through the real pointer path, as a test driver and for
// headless runs: taps the run-start, next and retry buttons where they stand
// on the screen, and drags on the touch area towards the right place of what
// comes next (perfect), away from the next hole (miss), into the first prop
// outside its gap so that the runner falls (fall), or not at all (idle).
#include "engine/core/Handle.h"
#include "engine/rx/Subscription.h"

#include <glm/glm.hpp>

#include <optional>
#include <string_view>
#include <vector>

namespace engine {
class Node;
class EventSystem;
}  // namespace engine

namespace poseway {

class GameSession;
class PlayerFacade;
class LevelPrefab;
class LevelPrefabDev;
class FullScreenButtons;
class ResultPanel;
class FailPanel;
class PlayerPool;
class LevelPool;
class TouchPanel;
class Placement;
class MateView;

class Autoplay {
public:
    enum class Mode { Perfect, Miss, Idle, Fall };
    // The mode a name given on the command line or the page's address stands for.
    static std::optional<Mode> ModeNamed(std::string_view name);
    // The names ModeNamed takes, for messages.
    static constexpr const char* kModeNames = "perfect, miss, idle or fall";
    // Injects its pointer events in each frame's input phase, before the UI delivers them.
    Autoplay(GameSession& session, Mode mode);
    Autoplay(const Autoplay&) = delete;
    Autoplay& operator=(const Autoplay&) = delete;

    // Where the player should stand for what comes next, if anything.
    std::optional<float> DesiredX() const;

private:
    void OnInput();
    bool TryTapButtons();
    void Tap(const glm::vec2& screen);
    void Steer();
    void Release();

    GameSession& _session;
    Mode _mode;
    engine::EventSystem* _events = nullptr;
    enum class Pointer { Up, Pressed, Dragging } _pointer = Pointer::Up;
    glm::vec2 _position{0};
    bool _tapRelease = false;
    int _cooldown = 0;
    engine::rx::Subscription _hook;
    // The scene's parts, found once rather than searched for every frame; a level's
    // placements once per level.
    template <class T>
    T* Find(engine::Ref<T>& cache) const;
    const std::vector<engine::Ref<Placement>>& PlacementsOf(LevelPrefab& level) const;
    mutable engine::Ref<FullScreenButtons> _buttons;
    mutable engine::Ref<ResultPanel> _result;
    mutable engine::Ref<FailPanel> _fail;
    mutable engine::Ref<PlayerPool> _players;
    mutable engine::Ref<LevelPool> _levels;
    mutable engine::Ref<TouchPanel> _touch;
    mutable engine::Ref<MateView> _mates;
    mutable engine::Ref<LevelPrefab> _placementsLevel;
    mutable std::vector<engine::Ref<Placement>> _placements;
};

}  // namespace poseway
