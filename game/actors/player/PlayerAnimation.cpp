/*
 * Drives the animator of the player's body model. Begin waits for the model, then subscribes to a
 * throttled update, the finish reports and the moves, which pose the body and fade the foot layer.
 * _dancing is the shared switch: once StartWinAnimation sets it, run poses and foot changes return
 * early. _bodyAnimator is empty until the model has arrived, so its users check it for null.
 */
#include "game/actors/player/PlayerAnimation.h"

#include "game/actors/BodyAnimation.h"
#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerEndInfos.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerModel.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPrefab.h"
#include "game/directors/cycles/CycleMessages.h"

#include "engine/animation/Animator.h"
#include "engine/scene/SceneStreams.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>

namespace poseway {

// The static local hashes the name at the first call and later calls reuse the id; the three
// methods below work the same way.
int PlayerAnimation::Run() {
    static const int id = engine::Animator::StringToHash(body_animation::kRun);
    return id;
}
int PlayerAnimation::RunMultiplier() {
    static const int id = engine::Animator::StringToHash(body_animation::kRunMultiplier);
    return id;
}
int PlayerAnimation::Dance() {
    static const int id = engine::Animator::StringToHash(body_animation::kDanceParameter);
    return id;
}
int PlayerAnimation::Randomizer() {
    static const int id = engine::Animator::StringToHash(body_animation::kRandomizer);
    return id;
}

// Both ends lie outside the band: 0.25 gives true, while 0.1f and 0.4f give false, as 0.4f widens
// to slightly more than 0.4.
bool IsInFootInactiveBand(float ratio) {
    // The upper bound is compared in double precision.
    return 0.1f < ratio && static_cast<double>(ratio) < 0.4;
}

void PlayerAnimation::Start() { Begin(GetNode().GetDestroyToken()).Forget(); }

engine::Task<> PlayerAnimation::Begin(engine::CancellationToken token) {
    PlayerModel* model = co_await playerFacade->GetModel(token);
    // The wait can end with a null model, and then nothing is subscribed.
    if (!model) co_return;
    _bodyAnimator = model->Animator();
    auto& world = GetWorld();
    // Lets one update through and drops the rest of each interval, so the randomizer changes now
    // and then rather than every frame.
    engine::ThrottleFirst(engine::EveryUpdate(world), world, 1.0)
        .Subscribe([this](const engine::rx::Unit&) {
            if (auto* a = _bodyAnimator.Get()) a->SetFloat(Randomizer(), GetWorld().GetRandom().Value());
        })
        .AddTo(_disposable);
    if (auto* a = _bodyAnimator.Get()) {
        a->SetBool(Run(), false);
        a->SetFloat(RunMultiplier(), 0);
        a->SetBool(Dance(), false);
    }
    playerFacade->Collision()
        .OnReachFinish()
        .Subscribe([this](const ReachFinishInfo& r) {
            // Walls the player failed to pass arrive on this stream too, under their own index,
            // and must not start the dance.
            if (r.IsFinishLine()) StartWinAnimation();
        })
        .AddTo(_disposable);
    auto moves = playerFacade->Move().OnMove();
    moves.Subscribe([this](const PlayerMoveInfo&) { UpdateRunPose(); }).AddTo(_disposable);
    // Only a change gets through, so a fade starts on crossing the band's edge and not on every
    // move. Ratios 0.5, 0.3, 0.2, 0.45 map to false, true, true, false and cause three calls:
    // active, inactive, active.
    moves.Select([](const PlayerMoveInfo& m) { return IsInFootInactiveBand(m.HorizontalRatio()); })
        .DistinctUntilChanged()
        .Subscribe([this](const bool& inactive) { SetActiveFlutteringFoot(!inactive); })
        .AddTo(GetNode().GetBag());
    // Poses the body at once instead of waiting for the next move.
    UpdateRunPose();
}

void PlayerAnimation::UpdateRunPose() {
    auto* a = _bodyAnimator.Get();
    if (!a || _dancing) return;
    float r = playerFacade->Prefab().LevelHorizontal().HorizontalRatio(playerFacade->Move().Transform().GetPosition());
    a->Play(body_animation::kMusclePose, 0, r);
}

void PlayerAnimation::SetActiveFlutteringFoot(bool active) {
    if (_dancing) return;
    // Two fades would fight over one layer weight, so the running one is stopped before its
    // successor starts.
    _tweener.Kill();
    float from = active ? 0.0f : 1.0f;
    _tweener = GetWorld()
                   .AttachModule<engine::TweenRunner>()
                   .Float(from, 1 - from, 0.5f,
                          [this](float w) {
                              if (auto* a = _bodyAnimator.Get()) a->SetLayerWeight(body_animation::kFlutterLayer, w);
                          })
                   .SetLink(*this);
}

void PlayerAnimation::StartWinAnimation() {
    auto* a = _bodyAnimator.Get();
    if (!a || _dancing) return;
    _dancing = true;
    a->SetBool(Run(), false);
    a->SetBool(Dance(), true);
    a->Play(body_animation::kDance);
    // The dance has its own feet.
    _tweener.Kill();
    // Set outright, since a fade stopped halfway would leave the layer partly on.
    a->SetLayerWeight(body_animation::kFlutterLayer, 0);
    // Turns round to dance for the camera behind it.
    engine::Ref<engine::Node> body(a->GetNode());
    // Each step turns from this saved rotation, not from the last one, so no error builds up and
    // the turn ends half a circle from the start.
    glm::quat start = a->GetNode().GetLocalRotation();
    _turn = GetWorld()
                .AttachModule<engine::TweenRunner>()
                .Float(0, glm::pi<float>(), kTurnSeconds,
                       [body, start](float angle) {
                           if (auto* n = body.Get())
                               n->SetLocalRotation(start * glm::angleAxis(angle, glm::vec3(0, 1, 0)));
                       })
                .SetEase(engine::Ease::InOutSine)
                .SetLink(*this);
}

void PlayerAnimation::StartLoseAnimation() {
    if (auto* a = _bodyAnimator.Get()) a->SetBool(Run(), false);
}

void PlayerAnimation::OnDestroy() {
    _disposable.Dispose();
    _tweener.Kill();
    _turn.Kill();
}

}  // namespace poseway
