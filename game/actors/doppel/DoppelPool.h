#pragma once
// The follower column of the current level and its formation.
#include "game/actors/ActorInfos.h"
#include "game/actors/mate/IMateTrigger.h"

#include "engine/content/Template.h"
#include "engine/rx/CallbackList.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subject.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace poseway {

class DoppelPrefab;
class DoppelTransformStrategy;

// The followers of the current level: adds one per mate won, keeps them on
// their formation slots (follower i on slot i) and in their slots' poses,
// and relays the mates they win themselves.
class DoppelPool : public engine::Component {
public:
    std::shared_ptr<const engine::Template> doppelPrefab;

    DoppelPool();
    ~DoppelPool() override;

    engine::rx::Observable<IMateTrigger*> OnMateSuccess() const { return _mateTrigger.AsObservable(); }
    // Where each follower stood when it was knocked down, by a wall, a prop or a Fail.
    engine::rx::Observable<glm::vec3> OnKnockDown() const { return _knockDown.AsObservable(); }
    void UpdateMove(float playerHorizontalRatio) { _playerHorizontalRatio.SetValue(playerHorizontalRatio); }
    void AddDoppel();
    void ClearDoppel();
    void LevelCreatedInitialize(const InitializeDoppelInfo& info);
    void ToRagdollAll();
    // The column opens into two wings beside the runner (see DoppelTransformStrategy::FanOut).
    void FanOut();

    // The followers in formation, slot by slot.
    const std::vector<engine::Ref<DoppelPrefab>>& GetInstances() const { return _instances; }
    const DoppelTransformStrategy* GetStrategy() const { return _strategy.get(); }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void CopySlots();

    std::vector<engine::Ref<DoppelPrefab>> _instances;
    engine::rx::Subject<IMateTrigger*> _mateTrigger;
    engine::rx::Subject<glm::vec3> _knockDown;
    engine::rx::ReactiveProperty<float> _playerHorizontalRatio{0.5f};
    engine::rx::CallbackList<DoppelPrefab&> _onDefeat;
    engine::rx::Subscription _defeated;
    std::unique_ptr<DoppelTransformStrategy> _strategy;
};

}  // namespace poseway
