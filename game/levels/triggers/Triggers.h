#pragma once
// Tags on course volumes. A reader looks its tag up on the entering volume's
// own node only; parents and children are not searched.
#include "engine/scene/Component.h"

#include <glm/glm.hpp>

namespace poseway {

class IFadeOutTrigger {
public:
    virtual ~IFadeOutTrigger() = default;
};
class IPassedByTrigger {
public:
    virtual ~IPassedByTrigger() = default;
};
class IVisibleTrigger {
public:
    virtual ~IVisibleTrigger() = default;
};
class IFailTrigger {
public:
    virtual ~IFailTrigger() = default;
    virtual bool IsInCorrectPosition(const glm::vec3& position) const = 0;
};

class FadeOutTrigger : public engine::Component, public IFadeOutTrigger {};
class PassedByTrigger : public engine::Component, public IPassedByTrigger {};
class VisibleTrigger : public engine::Component, public IVisibleTrigger {};

// A fail trigger whose correct place is the lateral interval between two nodes, both ends included.
// An optional lane (a unit-wide mark) is laid over that interval when it wakes, so that the
// marked gap is always the judged one.
class Placement : public engine::Component, public IFailTrigger {
public:
    engine::Ref<engine::Node> leftLimit;
    engine::Ref<engine::Node> rightLimit;
    engine::Ref<engine::Node> gapLane;

    bool IsInCorrectPosition(const glm::vec3& input) const override;

protected:
    void Awake() override;
};

// The tag of kind T on exactly this node, or null.
template <class T>
T* FindTag(const engine::Node& node) {
    return node.GetComponent<T>();
}

}  // namespace poseway
