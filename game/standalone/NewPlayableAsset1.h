#pragma once
// Timeline clip with no fields and no behaviour: it only takes its place on a track.
#include "engine/timeline/PlayableAsset.h"

namespace poseway {

class NewPlayableAsset1 : public engine::PlayableAsset {
public:
    engine::Playable CreatePlayable(const engine::IExposedResolver& resolver) const override;
};

}  // namespace poseway
