#pragma once
// The shadow figure.
#include "engine/content/Template.h"
#include "engine/rx/Observable.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace engine {
class Collider;
class Material;
}  // namespace engine

namespace poseway {

class ShadowModel;

// The shadow figure: one copy of the player's body drawn in the replacement
// material. It reports every fade-out volume it meets, to move on a marker.
class ShadowPrefab : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Template>> models;

    void Initialize(int modelIndex, const std::shared_ptr<const engine::Material>& replaceMaterial,
                    engine::rx::Observer<ShadowPrefab*> fadeOut);
    void SetPose(float positionRatio);
    ShadowModel* GetModel() const { return _model.Get(); }
    engine::Collider* GetTrigger() const { return _trigger.Get(); }

protected:
    void Awake() override;

private:
    engine::Ref<ShadowModel> _model;
    engine::Ref<engine::Collider> _trigger;
};

}  // namespace poseway
