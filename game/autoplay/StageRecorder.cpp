/*
 * Turns a session's cycle messages into one record per stage and writes the list as JSON. Ready
 * resets the counters and starts a stage; the first Finish or Fail after it closes the stage
 * through End, which stores the record and calls the listener. Mates won are counted from two
 * streams while a stage runs. The panel index of a finish comes from the player's collision, after
 * the cycle has heard of it, so it is written into the record already stored.
 */
#include "game/autoplay/StageRecorder.h"

#include "game/GameLifetimeScope.h"
#include "game/GameSession.h"
#include "game/actors/doppel/DoppelPool.h"
#include "game/actors/doppel/DoppelPrefab.h"
#include "game/actors/player/PlayerCollision.h"
#include "game/actors/player/PlayerFacade.h"
#include "game/actors/player/PlayerPool.h"
#include "game/directors/IGameStateDirector.h"
#include "game/levels/ILevelService.h"
#include "game/levels/LevelPool.h"

#include <nlohmann/json.hpp>

namespace poseway {

StageRecorder::StageRecorder(GameSession& session) : _session(session) {
    // A scene without the game (the benchmarks' empty one) has no stages to record.
    if (!session.GetWorld().FindComponent<GameLifetimeScope>(true)) return;
    auto& director = session.Resolve<IGameStateDirector>();
    auto& world = session.GetWorld();
    director.OnChangeCycle()
        .Subscribe([this, &world](const CycleMessagePtr& m) {
            switch (m->Type()) {
                case CycleMessageType::Ready:
                    // Ready does not look at _running, so one that comes while a stage runs starts
                    // the counts over and the stage before it leaves no record.
                    _startFrame = world.GetFrameCount();
                    _startTime = world.GetTime().GetTime();
                    _finishIndex = -1;
                    _matesWon = 0;
                    _running = true;
                    break;
                case CycleMessageType::Finish: End("finish"); break;
                case CycleMessageType::Fail: End("fail"); break;
                default: break;
            }
        })
        .AddTo(_subscriptions);
    // Mates won by the player or by a follower.
    auto countMate = [this](IMateTrigger* const&) {
        if (_running) ++_matesWon;
    };
    world.FindComponent<PlayerPool>(true)->OnMateTrigger().Subscribe(countMate).AddTo(_subscriptions);
    if (auto* doppels = world.FindComponent<DoppelPool>(true))
        doppels->OnMateSuccess().Subscribe(countMate).AddTo(_subscriptions);
    // Each new player: its first finish index of the stage.
    auto* pool = world.FindComponent<PlayerPool>(true);
    pool->PlayerTransform()
        .SkipLatestValueOnSubscribe()
        .Subscribe([this](const engine::Ref<engine::Node>& node) {
            auto* player = node ? node->GetComponent<PlayerFacade>() : nullptr;
            if (!player || !player->playerCollision) return;
            // The cycle hears of a finish before this subscriber does: fill in the stage just recorded.
            _playerFinish = player->Collision().OnReachFinish().Subscribe([this](const ReachFinishInfo& info) {
                // Only the first finish of a stage counts; Ready sets the index back to -1.
                if (_finishIndex >= 0) return;
                _finishIndex = info.BodyPanelIndex();
                if (!_running && !_stages.empty() && _stages.back().outcome == "finish" &&
                    _stages.back().bodyPanelIndex < 0)
                    _stages.back().bodyPanelIndex = _finishIndex;
            });
        })
        .AddTo(_subscriptions);
}

void StageRecorder::End(const std::string& outcome) {
    // A stage ends once: a Fail that follows a Finish, or either of them before a Ready, is
    // ignored.
    if (!_running) return;
    _running = false;
    auto& world = _session.GetWorld();
    StageRecord r;
    r.levelIndex = _session.Resolve<ILevelService>().LevelIndex().Value();
    // Without a level pool the template index stays at its default of 0.
    if (auto* pool = world.FindComponent<LevelPool>(true)) r.templateIndex = pool->TemplateIndexOf(r.levelIndex);
    r.outcome = outcome;
    r.bodyPanelIndex = outcome == "finish" ? _finishIndex : -1;
    r.frames = world.GetFrameCount() - _startFrame;
    r.seconds = world.GetTime().GetTime() - _startTime;
    r.matesWon = _matesWon;
    // Counts followers still standing: empty references and defeated ones are left out.
    if (auto* doppels = world.FindComponent<DoppelPool>(true))
        for (auto& d : doppels->GetInstances())
            if (d && !d->IsDefeated()) ++r.followersAtEnd;
    _stages.push_back(r);
    // Called after the record is stored, so GetStages already includes it.
    if (_onEnded) _onEnded(r);
}

std::string StageRecorder::ToJson() const {
    // Keys in the order a reader expects them, not sorted.
    nlohmann::ordered_json stages = nlohmann::ordered_json::array();
    for (auto& s : _stages) {
        nlohmann::ordered_json j = {
            {"levelIndex", s.levelIndex}, {"templateIndex", s.templateIndex}, {"outcome", s.outcome}};
        // Only a finish has a panel, so readers must not expect this key on a failed stage.
        if (s.outcome == "finish") j["bodyPanelIndex"] = s.bodyPanelIndex;
        j["frames"] = s.frames;
        // Rounded to hundredths: 12.3456 becomes 1234.56, rounds to 1235 and is written as 12.35.
        j["seconds"] = std::round(s.seconds * 100) / 100;
        j["matesWon"] = s.matesWon;
        j["followersAtEnd"] = s.followersAtEnd;
        stages.push_back(j);
    }
    nlohmann::ordered_json out;
    out["stages"] = stages;
    return out.dump(2);
}

}  // namespace poseway
