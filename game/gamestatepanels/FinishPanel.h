#pragma once
// The panel of the Finish cycle. Its content is scene data; the presenter only shows and hides it.
#include "engine/scene/Component.h"

namespace poseway {

class FinishPanel : public engine::Component {};

}  // namespace poseway
