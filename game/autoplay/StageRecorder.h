#pragma once
// Records how each stage of a run ended, for the headless runner's summary
// and the scenario tests: the level and template, finish or fail, the panel
// index of a finish, and how long the stage took.
#include "engine/rx/Subscription.h"

#include <functional>
#include <string>
#include <vector>

namespace poseway {

class GameSession;

struct StageRecord {
    int levelIndex = 0;
    int templateIndex = 0;
    std::string outcome;  // "finish" or "fail"
    int bodyPanelIndex = -1;
    long long frames = 0;
    double seconds = 0;
    int matesWon = 0;
    int followersAtEnd = 0;
};

class StageRecorder {
public:
    explicit StageRecorder(GameSession& session);
    const std::vector<StageRecord>& GetStages() const { return _stages; }
    // Called with each record as its stage ends.
    void SetOnStageEnded(std::function<void(const StageRecord&)> f) { _onEnded = std::move(f); }
    // {"stages": [...]} as the summary file holds it.
    std::string ToJson() const;

private:
    void End(const std::string& outcome);

    GameSession& _session;
    std::vector<StageRecord> _stages;
    long long _startFrame = 0;
    double _startTime = 0;
    int _finishIndex = -1;
    bool _running = false;
    std::function<void(const StageRecord&)> _onEnded;
    int _matesWon = 0;
    engine::rx::SubscriptionBag _subscriptions;
    engine::rx::Subscription _playerFinish;
};

}  // namespace poseway
