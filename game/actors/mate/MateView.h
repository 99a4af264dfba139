#pragma once
// The mates of the current level.
#include "game/actors/ActorInfos.h"
#include "game/levels/LevelHorizontalInfo.h"

#include "engine/content/Template.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace poseway {

class MatePrefab;

// The mates of the current level: one at each mate marker, each told
// whether the player's ratio lies within the threshold of its own.
class MateView : public engine::Component {
public:
    std::shared_ptr<const engine::Template> matePrefab;

    void UpdateMove(float playerHorizontalRatio) { _playerHorizontalRatio.SetValue(playerHorizontalRatio); }
    void Initialize(const InitializeMateInfo& info);

    // The living mates, in marker order.
    const std::vector<engine::Ref<MatePrefab>>& GetInstances() const { return _instances; }

protected:
    void Start() override;

private:
    void UpdateCorrectPose(float playerRatio);

    engine::rx::ReactiveProperty<float> _playerHorizontalRatio{0.5f};
    std::vector<engine::Ref<MatePrefab>> _instances;
    engine::rx::Subject<MatePrefab*> _prefabDestroy;
    LevelHorizontalInfo _levelHorizontal;
};

}  // namespace poseway
