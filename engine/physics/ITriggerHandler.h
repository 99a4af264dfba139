#pragma once
// What a component implements to hear trigger volumes on its own node being
// entered and left. Reports come after each physics step, in the order the
// colliders were registered; a handler may destroy or disable colliders and
// nodes. Only enabled components on an active node hear. A collider that is
// disabled or destroyed while inside reports no exit; enabled again, it enters.
// Volumes on the same node never report each other.
namespace engine {

class Collider;

class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    // `other` entered a trigger on this node (or this node's trigger entered it).
    virtual void OnTriggerEnter(Collider& other) = 0;
    virtual void OnTriggerExit(Collider& other) {}
};

}  // namespace engine
