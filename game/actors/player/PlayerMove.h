#pragma once
// The player's lateral movement from drag samples.
#include "game/actors/player/PlayerMoveInfo.h"
#include "game/inputpanels/ScreenDragInfo.h"

#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"

namespace poseway {

class PlayerFacade;

// Moves the target by each drag pair (4 m per touch-area width, clamped to the
// course) and closes half the gap to it every 1/60 s.
class PlayerMove : public engine::Component {
public:
    engine::Ref<PlayerFacade> playerFacade;

    engine::rx::Observable<PlayerMoveInfo> OnMove() const { return _move.AsObservable(); }
    engine::Node& Transform() const { return GetNode(); }
    void SetDragObservable(engine::rx::Observable<ScreenDragInfo> observable);
    const glm::vec3& GetTarget() const { return _target; }
    // Eases towards the target and publishes the move, every frame once steering is set up.
    void Update();

private:
    void OnDragPair(const ScreenDragInfo& previous, const ScreenDragInfo& current);
    void Step(float dt);

    engine::rx::Subject<PlayerMoveInfo> _move;
    glm::vec3 _target{0};
    bool _stepping = false;
};

}  // namespace poseway
