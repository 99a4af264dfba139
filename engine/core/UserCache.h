#pragma once
// The user's cache folder for what the game can make again but would rather
// not at every start ($XDG_CACHE_HOME or ~/.cache, then poseway/<what>), as
// Mesa keeps its shaders. Never among the content: recordings hash the
// content and development runs watch it.
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The folder, made if missing; empty when there is no home or it cannot be made (then nothing is cached).
std::string UserCacheDir(std::string_view what);

// Writes a cache entry from its parts, aside and then renamed, so that another start never
// reads half of one. Best effort: a failed write leaves no entry.
void WriteCacheEntry(const std::string& path, std::initializer_list<std::string_view> parts);

}  // namespace engine
