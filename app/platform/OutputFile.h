#pragma once
// The screenshots and summaries the game writes for its user: whole or not at all.
#include "engine/core/OutputFile.h"

namespace app {

using engine::WriteOutputFile;

}  // namespace app
