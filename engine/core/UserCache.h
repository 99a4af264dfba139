#pragma once
// The user's cache folder for what the game can make again but would rather
// not at every start ($XDG_CACHE_HOME or ~/.cache, then poseway/<what>), as
// Mesa keeps its shaders. Never among the content: recordings hash the
// content and development runs watch it.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace engine {

// The folder, made if missing; empty when there is no home or it cannot be made (then nothing is cached).
std::string UserCacheDir(std::string_view what);

// Writes a cache entry from its parts, aside and then renamed, so that another start never
// reads half of one. Best effort: a failed write leaves no entry.
void WriteCacheEntry(const std::string& path, std::initializer_list<std::string_view> parts);

// Opens a cache entry into `in` and reads its header, whose first 8 bytes are the magic, leaving
// the body to read. False when there is no entry, it is under `minSize` bytes or its magic is
// another. `size` is the whole entry's, for the header's own lengths to be checked against.
bool ReadCacheEntry(std::ifstream& in, const std::string& path, const char* magic, void* header, size_t headerSize,
                    size_t minSize, uint64_t& size);

}  // namespace engine
