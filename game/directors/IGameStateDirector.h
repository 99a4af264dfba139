#pragma once
// The one place where a change of cycle is announced.
#include "game/directors/cycles/CycleMessages.h"

#include "engine/rx/Observable.h"

namespace poseway {

class IGameStateDirector {
public:
    virtual ~IGameStateDirector() = default;
    virtual engine::rx::Observable<CycleMessagePtr> OnChangeCycle() const = 0;
    virtual void Ready() = 0;
    virtual void StartRun() = 0;
    virtual void NextStage() = 0;
    virtual void FailStage(std::shared_ptr<FailMessage> failMessage) = 0;
    virtual void FinishStage(std::shared_ptr<FinishMessage> finishMessage) = 0;
    virtual void RetryStage() = 0;
};

}  // namespace poseway
