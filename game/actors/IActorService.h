#pragma once
// The crowd's view of the game flow: one record per kind of actor for each
// new level, a clear on Ready, a fall of every follower on Fail and the
// column's opening at a Finish.
#include "game/actors/ActorInfos.h"

#include "engine/rx/Observable.h"

namespace poseway {

class IActorService {
public:
    virtual ~IActorService() = default;
    virtual engine::rx::Observable<InitializeMateInfo> InitializeMate() const = 0;
    virtual engine::rx::Observable<InitializeDoppelInfo> InitializeDoppel() const = 0;
    virtual engine::rx::Observable<InitializeShadowInfo> InitializeShadow() const = 0;
    virtual engine::rx::Observable<engine::rx::Unit> ClearDoppel() const = 0;
    // The same stream as ClearDoppel.
    virtual engine::rx::Observable<engine::rx::Unit> ClearShadow() const = 0;
    virtual engine::rx::Observable<engine::rx::Unit> ToRagdollAllDoppel() const = 0;
    // At every Finish, at a wall or the line: the column opens to either side of the runner.
    virtual engine::rx::Observable<engine::rx::Unit> FanOutDoppel() const = 0;
};

}  // namespace poseway
