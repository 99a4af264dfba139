#pragma once
// The run's progress at the top of the run panel: a bar of the walls passed
// out of the stage's walls, the same as a count, and the mates in the column.
// Counts from each Ready; reads the column as it stands every frame it shows.
#include "game/directors/IGameStateDirector.h"

#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace poseway {

class DoppelPool;
class PlayerPool;

class RunProgress : public engine::Component {
public:
    // Its anchors span the track from the left up to the share of walls passed.
    engine::Ref<engine::RectTransform> fill;
    engine::Ref<engine::Text> wallsText;
    engine::Ref<engine::Text> matesText;

    void Construct(IGameStateDirector& gameStateDirector, PlayerPool& playerPool, DoppelPool& doppelPool);

    int GetWallsPassed() const { return _passed; }

    void Update() { Refresh(); }

protected:
    void OnEnable() override { Refresh(); }
    void OnDestroy() override { _subscriptions.Dispose(); }

private:
    void Refresh();

    DoppelPool* _doppelPool = nullptr;
    int _passed = 0;
    engine::rx::SubscriptionBag _subscriptions;
};

}  // namespace poseway
