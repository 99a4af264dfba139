#pragma once
// Records kept with the level types for content that may name them; nothing reads them.
#include "game/actors/ActorType.h"

#include <glm/glm.hpp>

namespace poseway {

struct ActorChangePlatformInfo {
    ActorType SpecifyActorType = ActorType::Null;
    int NextPlatformIndex = 0;
};

class TouchMessage {
public:
    glm::vec2 NormalizedDelta{0};
};

}  // namespace poseway
