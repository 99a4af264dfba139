#pragma once
// The player's judgement of everything its trigger volume meets.
#include "game/actors/mate/IMateTrigger.h"
#include "game/actors/player/PassPanelInfo.h"
#include "game/actors/player/PlayerEndInfos.h"

#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"

namespace engine {
class Collider;
}

namespace poseway {

class PlayerFacade;

// The player's only sense of the course: judges every volume that enters
// the player's trigger volume, in the order mates, panels, finish, fail.
class PlayerCollision : public engine::Component {
public:
    engine::Ref<engine::Collider> collisionDetection;  // the player's trigger volume
    engine::Ref<PlayerFacade> playerFacade;

    engine::rx::Observable<ReachFinishInfo> OnReachFinish() const { return _reachFinish.AsObservable(); }
    engine::rx::Observable<FailTriggerPlayerInfo> OnFailTrigger() const { return _failTrigger.AsObservable(); }
    engine::rx::Observable<IMateTrigger*> OnMateTrigger() const { return _mateTrigger.AsObservable(); }
    // Each wall passed through its hole; it changes nothing in the run.
    engine::rx::Observable<PassPanelInfo> OnPassPanel() const { return _passPanel.AsObservable(); }

    // One contact: `other` is the node of the entering collider.
    void Judge(engine::Node& other);

protected:
    void Start() override;

private:
    glm::vec3 PlayerPosition() const;

    engine::rx::Subject<ReachFinishInfo> _reachFinish;
    engine::rx::Subject<FailTriggerPlayerInfo> _failTrigger;
    engine::rx::Subject<IMateTrigger*> _mateTrigger;
    engine::rx::Subject<PassPanelInfo> _passPanel;
    bool _failed = false;
};

}  // namespace poseway
