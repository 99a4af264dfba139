#pragma once
// Where the followers stand: the column's slots and their ripple.
#include "game/levels/LevelHorizontalInfo.h"

#include "engine/rx/ReactiveProperty.h"
#include "engine/rx/Subscription.h"
#include "engine/scene/Node.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <vector>

namespace engine {
class World;
}

namespace poseway {

// The followers' formation: one slot per possible follower, in single file
// behind the player one unit apart (the course comes from +z; slot j at
// z = -(j + 1)), so walls and mates meet the player first. Slot 0 chases the player's
// lateral place and each further slot the one before it, so a sideways move
// ripples down the column. At the end of a run it fans out to either side.
// One per level; plain object, not a component.
class DoppelTransformStrategy {
public:
    static constexpr float kSmoothTime = 0.1f;
    // Once fanned out: the wings' spacing across, their depth before the runner, and each pair's step forward.
    static constexpr float kFanSpacing = 1.7f;
    static constexpr float kFanDepth = -0.7f;
    static constexpr float kFanStep = -0.4f;
    // The place of slot j once fanned out, from the runner's feet: even slots to its left, odd to its right.
    static glm::vec3 FanOffset(int j);
    // The depth of slot j, which never changes.
    static constexpr float SlotZ(int j) { return -static_cast<float>(j + 1); }

    DoppelTransformStrategy(engine::World& world, engine::Ref<engine::Node> playerStartTransform,
                            const LevelHorizontalInfo& levelHorizontal, int maxDoppelCount,
                            const engine::rx::ReadOnlyReactiveProperty<float>& playerHorizontalRatio);
    ~DoppelTransformStrategy() { Dispose(); }
    DoppelTransformStrategy(const DoppelTransformStrategy&) = delete;
    DoppelTransformStrategy& operator=(const DoppelTransformStrategy&) = delete;

    int GetSlotCount() const { return static_cast<int>(_positions.size()); }
    const glm::vec3& GetPosition(int index) const { return _positions[static_cast<size_t>(index)]; }
    // The player start node's rotation; every follower faces this way.
    glm::quat GetRotation() const;
    // The slot's lateral ratio, the follower's pose.
    float GetPositionRatio(int index) const { return _levelHorizontal.HorizontalRatio(GetPosition(index)); }
    // Stops tracking and stepping; the slots keep their last places.
    void Dispose() { _disposable.Dispose(); }
    // From now on the slots make for two wings either side of the runner, a
    // little before it, so that no follower stands between it and a camera
    // behind it; they get there at the column's own pace.
    void FanOut() { _fannedOut = true; }
    bool IsFannedOut() const { return _fannedOut; }

    // One critically damped smoothing step without a speed limit; past the target it stops on it.
    static glm::vec3 SmoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                                float smoothTime, float deltaTime);

private:
    void Step(float deltaTime);

    engine::Ref<engine::Node> _playerStartTransform;
    LevelHorizontalInfo _levelHorizontal;
    std::vector<glm::vec3> _positions;
    std::vector<glm::vec3> _velocities;
    glm::vec3 _playerEstimatedPosition{0};
    engine::rx::SubscriptionBag _disposable;
    std::vector<glm::vec3> _targets;  // scratch, one per slot
    bool _fannedOut = false;
};

}  // namespace poseway
