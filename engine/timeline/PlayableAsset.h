#pragma once
// A clip type's definition: the fields a timeline file gives the clip, read
// once when the timeline loads, and the instance it builds when a director
// starts playing. Register each type with the ClipRegistry.
#include "engine/timeline/ExposedReference.h"
#include "engine/timeline/Playable.h"

namespace engine {

class PlayableAsset {
public:
    virtual ~PlayableAsset() = default;
    // Resolves the clip's bound nodes through the timeline's owner.
    virtual Playable CreatePlayable(const IExposedResolver& resolver) const = 0;
};

}  // namespace engine
