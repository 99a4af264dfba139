/*
 * Waits for the next Update phase before asking for Ready; the destroy token ties the wait to this
 * component's life.
 */
#include "game/directors/GameStarter.h"

#include "engine/scene/World.h"

namespace poseway {

void GameStarter::Start() { ReadyNextFrame(GetDestroyToken()).Forget(); }

engine::Task<> GameStarter::ReadyNextFrame(engine::CancellationToken token) {
    co_await GetWorld().GetTasks().NextFrame(engine::FramePhase::Update, token);
    if (_gameStateDirector) _gameStateDirector->Ready();
}

}  // namespace poseway
