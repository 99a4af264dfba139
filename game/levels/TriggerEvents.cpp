/*
 * Bridges physics callbacks to streams through a relay component that sits on the collider's own
 * node. The relay is added on the first request, and its subject passes on the node of whatever
 * enters.
 */
#include "game/levels/TriggerEvents.h"

#include "engine/physics/Collider.h"
#include "engine/physics/ITriggerHandler.h"
#include "engine/rx/Subject.h"

namespace poseway {

namespace {
// Turns the physics facility's trigger reports on one node into a stream.
class TriggerRelay : public engine::Component, public engine::ITriggerHandler {
public:
    void OnTriggerEnter(engine::Collider& other) override { _enter.OnNext(&other.GetNode()); }
    engine::rx::Observable<engine::Node*> OnEnter() const { return _enter.AsObservable(); }

private:
    engine::rx::Subject<engine::Node*> _enter;
};
}  // namespace

engine::rx::Observable<engine::Node*> OnTriggerEnterAsObservable(engine::Component& collider) {
    auto& node = collider.GetNode();
    auto* relay = node.GetComponent<TriggerRelay>();
    // Later requests find the same relay, so one entry reaches all subscribers through a single
    // component.
    if (!relay) relay = &node.AddComponent<TriggerRelay>();
    return relay->OnEnter();
}

}  // namespace poseway
