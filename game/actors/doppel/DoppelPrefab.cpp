/*
 * Runs one follower from its set-up to its removal. Initialize stores the owner's callbacks, hangs
 * a body model below the node and routes trigger contacts to Judge, which tells the owner of a
 * mate won or of a fall. Every fall, judged or forced, goes through StartDefeat, whose flag lets
 * Defeat run once.
 */
#include "game/actors/doppel/DoppelPrefab.h"

#include "game/actors/doppel/DoppelModel.h"
#include "game/levels/TriggerEvents.h"
#include "game/levels/bodypanels/IPoseJudge.h"
#include "game/levels/triggers/Triggers.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"

namespace poseway {

void DoppelPrefab::Awake() { _generalFuzzyTrigger = GetComponent<engine::Collider>(); }

void DoppelPrefab::Initialize(int modelIndex, std::function<void(IMateTrigger*)> mate,
                              std::function<void(DoppelPrefab&)> defeat,
                              const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio) {
    _mate = std::move(mate);
    _defeat = std::move(defeat);
    // An index outside the list, or an empty entry, leaves the follower without a body: it still
    // moves and judges, while SetPose does nothing.
    if (modelIndex >= 0 && modelIndex < static_cast<int>(models.size()) && models[static_cast<size_t>(modelIndex)]) {
        auto& node = engine::Instantiate(GetWorld(), *models[static_cast<size_t>(modelIndex)], &GetNode());
        _model = node.GetComponentInChildren<DoppelModel>(true);
    }
    if (auto* model = _model.Get())
        model->Initialize(playerHorizontalRatio);
    else
        engine::Log::Warning("DoppelPrefab {0} has no model {1}", GetNode().GetName(), modelIndex);

    // The collider is the one Awake found, so Awake has to run first; without one, no contact is
    // ever judged.
    if (auto* trigger = _generalFuzzyTrigger.Get())
        OnTriggerEnterAsObservable(*trigger)
            .Subscribe([this](engine::Node* const& other) {
                if (other) Judge(*other);
            })
            .AddTo(GetNode().GetBag());
}

void DoppelPrefab::Judge(engine::Node& other) {
    // The callbacks below may destroy either node, so both are held by reference and checked again
    // after each stage.
    engine::Ref<engine::Node> guard(&other);
    engine::Ref<DoppelPrefab> self(this);
    glm::vec3 position = GetNode().GetPosition();
    if (auto* fail = FindTag<IFailTrigger>(other); fail && !_isFailTriggered && !fail->IsInCorrectPosition(position)) {
        _isFailTriggered = true;
        if (!_isDefeated) {
            // The owner hears of the fall first, while the follower is not yet marked defeated.
            if (_defeat) _defeat(*this);
            StartDefeat();
        }
    }
    if (!guard || !self) return;
    if (auto* mate = FindTag<IMateTrigger>(other); mate && mate->IsTriggerActive()) {
        // The touch is spent whether or not the pose matches; only a match reaches the mate
        // callback.
        mate->DeactivateTrigger();
        if (mate->IsCorrectPose() && _mate) _mate(mate);
    }
    if (!guard || !self) return;
    // A follower that already fell judges no more panels.
    if (auto* judge = FindTag<IPoseJudge>(other); judge && !_isDefeated && !judge->IsInCorrectPosition(position)) {
        if (_defeat) _defeat(*this);
        StartDefeat();
    }
}

void DoppelPrefab::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    GetNode().SetPosition(p);
    GetNode().SetRotation(r);
}

void DoppelPrefab::SetPosition(const glm::vec3& p) { GetNode().SetPosition(p); }

void DoppelPrefab::SetPose(float positionRatio) {
    if (auto* model = _model.Get()) model->SetPose(positionRatio);
}

void DoppelPrefab::ForceDefeat() { StartDefeat(); }

void DoppelPrefab::StartDefeat() {
    // A second knock must not start another countdown to the node's destruction.
    if (_isDefeated) return;
    _isDefeated = true;
    Defeat(GetNode().GetDestroyToken()).Forget();
}

engine::Task<> DoppelPrefab::Defeat(engine::CancellationToken token) {
    // The node outlives the fall by two seconds, and its trigger must not meet anything in that
    // time.
    if (auto* trigger = _generalFuzzyTrigger.Get()) trigger->SetEnabled(false);
    if (auto* model = _model.Get()) model->ToRagdoll();
    engine::World& world = GetWorld();
    // Ends here, touching nothing, if the follower is destroyed during the wait.
    co_await world.GetTasks().Delay(2.0, token);
    world.Destroy(GetNode());
}

}  // namespace poseway
