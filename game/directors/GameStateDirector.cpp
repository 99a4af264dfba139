/*
 * Turns each request into a fresh cycle message and sends it through CycleChangeEventExecute,
 * which logs its type and publishes it to the subscribers.
 */
#include "game/directors/GameStateDirector.h"

#include "engine/core/Log.h"
#include "engine/tasks/TaskScheduler.h"

namespace poseway {

void GameStateDirector::Ready() { CycleChangeEventExecute(ReadyMessage::Create(false)); }

void GameStateDirector::StartRun() { CycleChangeEventExecute(std::make_shared<PlayMessage>()); }

void GameStateDirector::NextStage() { CycleChangeEventExecute(ReadyMessage::Create(false)); }

void GameStateDirector::FailStage(std::shared_ptr<FailMessage> failMessage) {
    CycleChangeEventExecute(std::move(failMessage));
}

void GameStateDirector::FinishStage(std::shared_ptr<FinishMessage> finishMessage) {
    CycleChangeEventExecute(std::move(finishMessage));
    // Started after the Finish has gone out and not waited for: the caller gets control back while
    // the one-second delay runs.
    ResultAfterOneSecond().Forget();
}

void GameStateDirector::RetryStage() { CycleChangeEventExecute(ReadyMessage::Create(true)); }

// Not cancelled by a later Ready or Fail: Result always follows a Finish.
engine::Task<> GameStateDirector::ResultAfterOneSecond() {
    co_await _tasks.Delay(1.0);
    Result();
}

void GameStateDirector::Result() { CycleChangeEventExecute(ResultMessage::Create()); }

void GameStateDirector::CycleChangeEventExecute(CycleMessagePtr message) {
    // The type is read here, so a null message must not be passed in, by FailStage or FinishStage
    // either.
    engine::Log::Info(ToString(message->Type()));
    _changeCycle.OnNext(message);
}

}  // namespace poseway
