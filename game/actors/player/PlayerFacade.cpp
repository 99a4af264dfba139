/*
 * Joins the player's parts behind one object. The short methods forward to the part that does the
 * work without a null check, so the part references must be set before use. Initialize selects the
 * model, places the player, connects its streams to the callbacks and relays, and starts the
 * steering last.
 */
#include "game/actors/player/PlayerFacade.h"

#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerModelSelector.h"
#include "game/actors/player/PlayerMove.h"
#include "game/actors/player/PlayerPrefab.h"

namespace poseway {

const LevelHorizontalInfo& PlayerFacade::LevelHorizontal() const { return playerPrefab->LevelHorizontal(); }
engine::Node& PlayerFacade::ActorTransform() const { return playerMove->Transform(); }
engine::rx::Observable<PlayerMoveInfo> PlayerFacade::OnMove() const { return playerMove->OnMove(); }
engine::rx::Observable<FailTriggerPlayerInfo> PlayerFacade::OnFailTrigger() const {
    return playerCollision->OnFailTrigger();
}

engine::Task<PlayerModel*> PlayerFacade::GetModel(engine::CancellationToken token) {
    return playerModelSelector->GetModel(std::move(token));
}

void PlayerFacade::ToRagdoll() { playerModelSelector->ToRagdoll(); }

// Both relays are captured by reference and the subscriptions live in this node's bag, so the
// relays must outlive the node. PlayerPool passes its own members.
void PlayerFacade::Initialize(const CreatePlayerInfo& info, engine::rx::IObserver<PlayerMoveInfo>& moveRelay,
                              engine::rx::IObserver<IMateTrigger*>& mateRelay) {
    playerModelSelector->SelectModel(info.ModelIndex());
    auto& t = playerMove->Transform();
    if (auto* start = info.PlayerStartTransform()) {
        t.SetPosition(start->GetPosition());
        t.SetRotation(start->GetRotation());
    }
    auto& bag = GetNode().GetBag();
    playerMove->OnMove().Subscribe([&moveRelay](const PlayerMoveInfo& m) { moveRelay.OnNext(m); }).AddTo(bag);
    playerPrefab->SetLevelHorizontal(info.LevelHorizontal());
    playerCollision->OnMateTrigger()
        .Subscribe([&mateRelay](IMateTrigger* const& m) { mateRelay.OnNext(m); })
        .AddTo(bag);
    // Copied out because the lambda outlives this call, while info is only borrowed.
    auto fail = info.Fail();
    playerCollision->OnFailTrigger().Subscribe([fail](const FailTriggerPlayerInfo& f) { fail(f); }).AddTo(bag);
    auto finish = info.Finish();
    playerCollision->OnReachFinish().Subscribe([finish](const ReachFinishInfo& r) { finish(r); }).AddTo(bag);
    // Must stay last: it turns stepping on, and each step reads the level set above and publishes
    // to the move relay.
    playerMove->SetDragObservable(info.InputDirectorOnDragScreen());
}

}  // namespace poseway
