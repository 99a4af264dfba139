#pragma once
// The crowd's side of the game flow: levels, clears and falls for followers, shadow and mates.
#include "game/actors/IActorService.h"
#include "game/directors/IGameStateDirector.h"
#include "game/levels/ILevelService.h"

#include "engine/di/Container.h"
#include "engine/rx/Subject.h"

namespace poseway {

// Connects the crowd to the game flow: each announced level becomes the
// followers', the shadow's and the mates' records, in that order; Ready
// becomes a clear, Fail a fall of every follower and Finish the column's opening.
class ActorService final : public IActorService, public engine::di::IDisposable {
public:
    ActorService(ILevelService& levelService, IGameStateDirector& gameStateDirector);

    engine::rx::Observable<InitializeMateInfo> InitializeMate() const override {
        return _initializeMate.AsObservable();
    }
    engine::rx::Observable<InitializeDoppelInfo> InitializeDoppel() const override {
        return _initializeDoppel.AsObservable();
    }
    engine::rx::Observable<InitializeShadowInfo> InitializeShadow() const override {
        return _initializeShadow.AsObservable();
    }
    engine::rx::Observable<engine::rx::Unit> ClearDoppel() const override { return _clear.AsObservable(); }
    engine::rx::Observable<engine::rx::Unit> ClearShadow() const override { return _clear.AsObservable(); }
    engine::rx::Observable<engine::rx::Unit> ToRagdollAllDoppel() const override { return _fail.AsObservable(); }
    engine::rx::Observable<engine::rx::Unit> FanOutDoppel() const override { return _finish.AsObservable(); }

    void Dispose() override { _disposable.Dispose(); }

private:
    void OnLevelCreated(const LevelCreatedInfo& info);
    void OnChangeCycle(const IChangeCycleMessage& message);

    engine::rx::Subject<InitializeMateInfo> _initializeMate;
    engine::rx::Subject<InitializeDoppelInfo> _initializeDoppel;
    engine::rx::Subject<InitializeShadowInfo> _initializeShadow;
    engine::rx::Subject<engine::rx::Unit> _clear;
    engine::rx::Subject<engine::rx::Unit> _fail;
    engine::rx::Subject<engine::rx::Unit> _finish;
    engine::rx::SubscriptionBag _disposable;
};

}  // namespace poseway
