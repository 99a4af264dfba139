/*
 * Instantiates the chosen body model and lets other parts wait for it. SelectModel raises
 * _isModelInstantiated, which GetModel checks once per frame until it is set.
 */
#include "game/actors/player/PlayerModelSelector.h"

#include "game/actors/player/PlayerModel.h"

#include "engine/scene/World.h"

namespace poseway {

void PlayerModelSelector::Awake() {
    // Clears whatever stands in the template's model place; takes effect at the end of the frame.
    if (auto* p = pool.Get())
        for (auto& child : p->GetChildren()) GetWorld().Destroy(*child);
}

void PlayerModelSelector::SelectModel(int modelIndex) {
    // An index out of range or an empty entry leaves the flag down, so callers of GetModel keep
    // waiting.
    if (modelIndex < 0 || modelIndex >= static_cast<int>(models.size()) || !models[static_cast<size_t>(modelIndex)])
        return;
    engine::Node* parent = pool ? pool.Get() : &GetNode();
    auto& node = engine::Instantiate(GetWorld(), *models[static_cast<size_t>(modelIndex)], parent);
    _model = node.GetComponent<PlayerModel>();
    _isModelInstantiated = true;
}

engine::Task<PlayerModel*> PlayerModelSelector::GetModel(engine::CancellationToken token) {
    while (!_isModelInstantiated) co_await GetWorld().GetTasks().NextFrame(engine::FramePhase::Update, token);
    // Null if the template's root has no PlayerModel, as the flag is raised all the same.
    co_return _model.Get();
}

void PlayerModelSelector::ToRagdoll() {
    if (auto* m = _model.Get()) m->ToRagdoll();
}

}  // namespace poseway
