#pragma once
// A request to play a world effect.
#include "game/effects/EffectType.h"

#include <glm/glm.hpp>

namespace poseway {

// One request: which effect, and where in the world.
struct EffectPlayInfo {
    glm::vec3 WorldPosition{0};
    poseway::EffectType EffectType = poseway::EffectType::DustSmoke;

    EffectPlayInfo() = default;
    EffectPlayInfo(glm::vec3 worldPosition, poseway::EffectType effectType)
        : WorldPosition(worldPosition), EffectType(effectType) {}
};

}  // namespace poseway
