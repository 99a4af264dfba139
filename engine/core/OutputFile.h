#pragma once
// Files written whole or not at all (screenshots, summaries, cache entries).
// The bytes go to a temporary file beside the target, which is renamed over it
// once complete, so an interrupted run never leaves half a file.
#include <string>
#include <string_view>

namespace engine {

// False when the file cannot be written, with the reason ("No space left on device") in `error`.
// A device, a pipe or a symbolic link (/dev/full, /dev/stdout) is written in place: it cannot be replaced.
// Without `sync` the bytes may still be on their way to the disk when it returns, which is
// enough for what a crash may lose (a cache).
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error = nullptr, bool sync = true);

}  // namespace engine
