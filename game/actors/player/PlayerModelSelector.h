#pragma once
// Puts the player's body model in place.
#include "engine/content/Template.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Task.h"

namespace poseway {

class PlayerModel;

// Instantiates the player's body model in its place.
class PlayerModelSelector : public engine::Component {
public:
    std::vector<std::shared_ptr<const engine::Template>> models;
    engine::Ref<engine::Node> pool;

    void SelectModel(int modelIndex);
    engine::Task<PlayerModel*> GetModel(engine::CancellationToken token);
    void ToRagdoll();
    PlayerModel* GetSelected() const { return _model.Get(); }

protected:
    void Awake() override;

private:
    engine::Ref<PlayerModel> _model;
    bool _isModelInstantiated = false;
};

}  // namespace poseway
