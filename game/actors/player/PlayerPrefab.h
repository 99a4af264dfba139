#pragma once
// The player's root node.
#include "game/actors/ActorType.h"
#include "game/levels/LevelHorizontalInfo.h"

#include "engine/rx/Subscription.h"
#include "engine/scene/Component.h"

namespace poseway {

class PlayerFacade;

// The player's root: its lateral frame, and the fall into a ragdoll on failure.
class PlayerPrefab : public engine::Component {
public:
    engine::Ref<PlayerFacade> playerFacade;

    const LevelHorizontalInfo& LevelHorizontal() const { return _levelHorizontal; }
    void SetLevelHorizontal(const LevelHorizontalInfo& levelHorizontal) { _levelHorizontal = levelHorizontal; }
    ActorType TargetActor() const { return ActorType::Player; }

protected:
    void Start() override;
    void OnDestroy() override { _disposable.Dispose(); }

private:
    engine::rx::SubscriptionBag _disposable;
    LevelHorizontalInfo _levelHorizontal;
};

}  // namespace poseway
