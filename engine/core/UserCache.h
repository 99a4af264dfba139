#pragma once
// The user's cache folder for what the game can make again but would rather
// not at every start ($XDG_CACHE_HOME or ~/.cache, then poseway/<what>), as
// Mesa keeps its shaders. Never among the content: recordings hash the
// content and development runs watch it.
#include <string>
#include <string_view>

namespace engine {

// The folder, made if missing; empty when there is no home or it cannot be made (then nothing is cached).
std::string UserCacheDir(std::string_view what);

}  // namespace engine
