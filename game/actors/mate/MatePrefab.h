#pragma once
// One mate on the course.
#include "game/actors/ActorType.h"

#include "engine/content/Template.h"
#include "engine/rx/Observable.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace poseway {

class MateIndicator;
class MateCollision;
class MateModel;

// One mate: stands at its marker holding, frozen, the "Walk" frame of its
// lateral ratio; won (gone, a follower joins) or passed by (gone).
class MatePrefab : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Template>> models;
    engine::Ref<MateIndicator> indicator;
    engine::Ref<MateCollision> mateCollision;

    ActorType TargetActor() const { return ActorType::Mate; }
    float TargetPositionRatio() const { return _targetPositionRatio; }
    // The indicator's flag itself (none without an indicator).
    engine::rx::ReactiveProperty<bool>* IsCorrectPose() const;

    // `onDestroy` hears this mate when its node is destroyed.
    void Initialize(int modelIndex, float positionRatio, float horizontalLength,
                    engine::rx::Observer<MatePrefab*> onDestroy);
    void Obtained();
    void PassedBy();
    MateModel* GetModel() const { return _model.Get(); }

protected:
    void OnDestroy() override;

private:
    engine::Ref<MateModel> _model;
    float _targetPositionRatio = 0;
    engine::rx::Observer<MatePrefab*> _onDestroy;
};

}  // namespace poseway
