/*
 * Turns contacts of the player's trigger volume into events. Start passes each entering node to
 * Judge, which checks it for a mate, a pose judge, the finish tag and a fail trigger, so one node
 * can raise several events. A subscriber may destroy the node while an event is handled, so the
 * guard is tested again before the node is used further.
 */
#include "game/actors/player/PlayerCollision.h"

#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerMove.h"
#include "game/levels/TriggerEvents.h"
#include "game/levels/bodypanels/IPoseJudge.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/physics/Collider.h"

#include <cmath>

namespace poseway {

void PlayerCollision::Start() {
    if (auto* collider = collisionDetection.Get())
        OnTriggerEnterAsObservable(*collider)
            .Subscribe([this](engine::Node* const& other) {
                if (other) Judge(*other);
            })
            .AddTo(GetNode().GetBag());
}

glm::vec3 PlayerCollision::PlayerPosition() const { return playerFacade->Move().Transform().GetPosition(); }

void PlayerCollision::Judge(engine::Node& other) {
    engine::Ref<engine::Node> guard(&other);
    if (auto* mate = FindTag<IMateTrigger>(other); mate && mate->IsTriggerActive()) {
        // Switched off before the pose is looked at, so a mate met in the wrong pose gets no
        // second chance from a later contact.
        mate->DeactivateTrigger();
        if (mate->IsCorrectPose()) _mateTrigger.OnNext(mate);
    }
    if (!guard) return;
    if (auto* judge = FindTag<IPoseJudge>(other)) {
        if (!judge->IsInCorrectPosition(PlayerPosition())) {
            _reachFinish.OnNext(ReachFinishInfo(judge->PanelIndex()));
        } else {
            glm::vec3 hole = judge->HolePosition();
            float threshold = playerFacade->LevelHorizontal().ThresholdX();
            // With a threshold of 0.5, a player 0.25 from the hole's middle gives 0.5; a threshold
            // of zero gives 0 instead of a division by zero.
            float off = threshold > 0 ? std::abs(PlayerPosition().x - hole.x) / threshold : 0.0f;
            _passPanel.OnNext(PassPanelInfo(judge->PanelIndex(), hole, off));
        }
    }
    if (!guard) return;
    if (other.CompareTag("Finish")) _reachFinish.OnNext(ReachFinishInfo(ReachFinishInfo::kFinishLineIndex));
    if (!guard || _failed) return;
    if (auto* fail = FindTag<IFailTrigger>(other); fail && !fail->IsInCorrectPosition(PlayerPosition())) {
        // Set before publishing, so a contact judged during the callbacks cannot publish a second
        // failure.
        _failed = true;
        _failTrigger.OnNext(FailTriggerPlayerInfo{});
    }
}

}  // namespace poseway
