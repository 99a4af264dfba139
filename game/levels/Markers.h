#pragma once
// Places in a level template: where a mate stands, where the shadow guide goes.
#include "engine/scene/Component.h"

namespace poseway {

class MateMarker : public engine::Component {};
class ShadowMarker : public engine::Component {};

}  // namespace poseway
