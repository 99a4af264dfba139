#pragma once
// One follower: what it does on meeting mates, panels and fail triggers.
#include "game/actors/mate/IMateTrigger.h"

#include "engine/content/Template.h"
#include "engine/rx/ReactiveProperty.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Collider;
}

namespace poseway {

class DoppelModel;

// One follower: its model, its trigger volume, and what it does on meeting
// a mate, a body panel or a fail trigger. Knocked down, it falls as a
// ragdoll and is gone two seconds later.
class DoppelPrefab : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Template>> models;

    void Initialize(int modelIndex, std::function<void(IMateTrigger*)> mate, std::function<void(DoppelPrefab&)> defeat,
                    const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
    void SetPosition(const glm::vec3& p);
    void SetPose(float positionRatio);
    // Falls without telling the defeat callback; the caller forgets the follower itself.
    void ForceDefeat();

    DoppelModel* GetModel() const { return _model.Get(); }
    bool IsDefeated() const { return _isDefeated; }

protected:
    void Awake() override;

private:
    void Judge(engine::Node& other);
    void StartDefeat();
    engine::Task<> Defeat(engine::CancellationToken token);

    engine::Ref<DoppelModel> _model;
    engine::Ref<engine::Collider> _generalFuzzyTrigger;
    std::function<void(IMateTrigger*)> _mate;
    std::function<void(DoppelPrefab&)> _defeat;
    bool _isFailTriggered = false;
    bool _isDefeated = false;
};

}  // namespace poseway
