#pragma once
// Timeline clip that slides an actor node sideways from a left node's x to a
// right node's x over the clip's duration (see NewPlayableBehaviour).
#include "engine/timeline/PlayableAsset.h"

namespace poseway {

class NewPlayableAsset : public engine::PlayableAsset {
public:
    engine::ExposedReference actor;
    engine::ExposedReference left;
    engine::ExposedReference right;

    engine::Playable CreatePlayable(const engine::IExposedResolver& resolver) const override;
};

}  // namespace poseway
