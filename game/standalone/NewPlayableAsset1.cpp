/*
 * Gives the timeline a default-constructed playable and ignores the resolver.
 */
#include "game/standalone/NewPlayableAsset1.h"

namespace poseway {

engine::Playable NewPlayableAsset1::CreatePlayable(const engine::IExposedResolver&) const { return engine::Playable(); }

}  // namespace poseway
