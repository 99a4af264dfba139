/*
 * Assembles one mate from its indicator, its trigger volume and a chosen body model, and ends it
 * by destroying its node. Won or passed by, it leaves the same way, so the observer hears of both
 * through OnDestroy and is not told which.
 */
#include "game/actors/mate/MatePrefab.h"

#include "game/actors/BodyAnimation.h"
#include "game/actors/mate/MateCollision.h"
#include "game/actors/mate/MateIndicator.h"
#include "game/actors/mate/MateModel.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace poseway {

// The pointer leads into the indicator itself, so it must not be kept beyond the indicator's life.
engine::rx::ReactiveProperty<bool>* MatePrefab::IsCorrectPose() const {
    auto* i = indicator.Get();
    return i ? &i->isCorrectPose : nullptr;
}

void MatePrefab::Initialize(int modelIndex, float positionRatio, float horizontalLength,
                            engine::rx::Observer<MatePrefab*> onDestroy) {
    if (auto* i = indicator.Get()) i->Initialize();
    if (auto* c = mateCollision.Get()) c->Initialize(horizontalLength);
    if (modelIndex >= 0 && modelIndex < static_cast<int>(models.size()) && models[static_cast<size_t>(modelIndex)]) {
        auto& node = engine::Instantiate(GetWorld(), *models[static_cast<size_t>(modelIndex)], &GetNode());
        _model = node.GetComponentInChildren<MateModel>(true);
    }
    if (auto* animator = _model ? _model->BodyAnimator() : nullptr) {
        // With the speed at zero the body stays on the frame Play picks: a ratio of 0.5 holds the
        // middle of the walk.
        animator->SetSpeed(0);
        animator->Play(body_animation::kWalk, 0, positionRatio);
    } else {
        engine::Log::Warning("MatePrefab {0} has no model {1}", GetNode().GetName(), modelIndex);
    }
    _targetPositionRatio = positionRatio;
    _onDestroy = std::move(onDestroy);
}

void MatePrefab::Obtained() { GetWorld().Destroy(GetNode()); }

void MatePrefab::PassedBy() { GetWorld().Destroy(GetNode()); }

void MatePrefab::OnDestroy() { _onDestroy.OnNext(this); }

}  // namespace poseway
