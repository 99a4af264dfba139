#pragma once
// The panel of the Run cycle. Its content is scene data; the presenter only shows and hides it.
#include "engine/scene/Component.h"

namespace poseway {

class RunPanel : public engine::Component {};

}  // namespace poseway
