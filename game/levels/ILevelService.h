#pragma once
// Where the player is in the run of levels, whether the course scrolls, and
// the meeting point of a level build.
#include "game/levels/LevelCreatedInfo.h"

#include "engine/rx/ReactiveProperty.h"
#include "engine/tasks/Cancellation.h"

namespace poseway {

class ILevelService {
public:
    virtual ~ILevelService() = default;
    // Only levels announced after the subscription.
    virtual engine::rx::Observable<LevelCreatedInfo> OnLevelCreated() const = 0;
    virtual const engine::rx::ReadOnlyReactiveProperty<int>& LevelIndex() const = 0;
    virtual void CompleteCreateLevel(const LevelCreatedInfo& info) = 0;
    virtual engine::CancellationToken CancellationToken() const = 0;
    virtual const engine::rx::ReadOnlyReactiveProperty<bool>& IsScroll() const = 0;
};

}  // namespace poseway
