#pragma once
// Entries into a trigger volume as a stream of the entering volumes' nodes,
// over the physics facility's trigger reports.
#include "engine/rx/Observable.h"
#include "engine/scene/Component.h"

namespace poseway {

// `collider` is a collider component; the stream delivers the node of each
// volume that enters it and ends with the collider's node.
engine::rx::Observable<engine::Node*> OnTriggerEnterAsObservable(engine::Component& collider);

}  // namespace poseway
