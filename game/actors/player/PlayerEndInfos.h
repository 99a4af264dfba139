#pragma once
// How the player reports the end of its run.

namespace poseway {

class ReachFinishInfo {
public:
    // The index the finish line reports: one past the last of the level's walls.
    static constexpr int kFinishLineIndex = 10;

    explicit ReachFinishInfo(int bodyPanelIndex) : _bodyPanelIndex(bodyPanelIndex) {}
    int BodyPanelIndex() const { return _bodyPanelIndex; }
    bool IsFinishLine() const { return _bodyPanelIndex == kFinishLineIndex; }

private:
    int _bodyPanelIndex;
};

struct FailTriggerPlayerInfo {};

}  // namespace poseway
