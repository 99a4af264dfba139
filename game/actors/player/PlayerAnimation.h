#pragma once
// The player's pose by lateral ratio and its fluttering feet.
#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"
#include "engine/tween/TweenHandle.h"

namespace engine {
class Animator;
}

namespace poseway {

class PlayerFacade;

// Poses the player's model by its lateral ratio every move, flutters its
// feet outside the 0.1-0.4 band, and keeps the randomizer fresh. Reaching the
// finish line starts the dance, which the run pose no longer overrides.
class PlayerAnimation : public engine::Component {
public:
    engine::Ref<PlayerFacade> playerFacade;

    static int Run();
    static int RunMultiplier();
    static int Dance();
    static int Randomizer();
    // How long the dancer takes to turn round to the finish camera.
    static constexpr float kTurnSeconds = 0.6f;

    void StartWinAnimation();
    void StartLoseAnimation();
    bool IsDancing() const { return _dancing; }
    engine::Animator* GetBodyAnimator() const { return _bodyAnimator.Get(); }

    // The foot layer: weight 1 active, 0 inactive, a 0.5 s tween between from the far end.
    void SetActiveFlutteringFoot(bool active);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    engine::Task<> Begin(engine::CancellationToken token);
    void UpdateRunPose();

    engine::Ref<engine::Animator> _bodyAnimator;
    engine::Tween _tweener;
    engine::Tween _turn;
    engine::rx::SubscriptionBag _disposable;
    bool _dancing = false;
};

// The foot layer is off while 0.1 < ratio < 0.4.
bool IsInFootInactiveBand(float ratio);

}  // namespace poseway
