/*
 * Resolves the clip's three node references once, when the playable is made, and hands them to a
 * new behaviour whose ownership moves into the playable.
 */
#include "game/standalone/NewPlayableAsset.h"

#include "game/standalone/NewPlayableBehaviour.h"

#include "engine/scene/Node.h"

namespace poseway {

engine::Playable NewPlayableAsset::CreatePlayable(const engine::IExposedResolver& resolver) const {
    auto behaviour = std::make_unique<NewPlayableBehaviour>();
    behaviour->_transform = actor.Resolve(resolver);
    behaviour->_left = left.Resolve(resolver);
    behaviour->_right = right.Resolve(resolver);
    return engine::Playable(std::move(behaviour));
}

}  // namespace poseway
