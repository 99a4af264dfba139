#pragma once
// How the player reports the end of its run.

namespace poseway {

class ReachFinishInfo {
public:
    explicit ReachFinishInfo(int bodyPanelIndex) : _bodyPanelIndex(bodyPanelIndex) {}
    int BodyPanelIndex() const { return _bodyPanelIndex; }

private:
    int _bodyPanelIndex;
};

struct FailTriggerPlayerInfo {};

}  // namespace poseway
