#pragma once
// The publisher of the cycle messages.
#include "game/directors/IGameStateDirector.h"

#include "engine/rx/Subject.h"
#include "engine/tasks/Task.h"

namespace engine {
class TaskScheduler;
}

namespace poseway {

// Publishes every cycle message it is asked to, in order, and checks nothing:
// the order of the cycle comes from its callers.
class GameStateDirector final : public IGameStateDirector {
public:
    // The scheduler runs the wait between Finish and Result.
    explicit GameStateDirector(engine::TaskScheduler& tasks) : _tasks(tasks) {}

    engine::rx::Observable<CycleMessagePtr> OnChangeCycle() const override { return _changeCycle.AsObservable(); }
    void Ready() override;
    void StartRun() override;
    void NextStage() override;
    void FailStage(std::shared_ptr<FailMessage> failMessage) override;
    void FinishStage(std::shared_ptr<FinishMessage> finishMessage) override;
    void RetryStage() override;

private:
    engine::Task<> ResultAfterOneSecond();
    void Result();
    void CycleChangeEventExecute(CycleMessagePtr message);

    engine::TaskScheduler& _tasks;
    engine::rx::Subject<CycleMessagePtr> _changeCycle;
};

}  // namespace poseway
