#pragma once
// A mate as the runners who touch it see it.

namespace poseway {

class IMateTrigger {
public:
    virtual ~IMateTrigger() = default;
    virtual bool IsTriggerActive() const = 0;
    virtual void DeactivateTrigger() = 0;
    virtual bool IsCorrectPose() const = 0;
};

}  // namespace poseway
