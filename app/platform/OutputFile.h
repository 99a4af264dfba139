#pragma once
// Files the game writes for its user (screenshots, summaries): whole or not at
// all. The bytes go to a temporary file beside the target, which is renamed
// over it once complete, so an interrupted run never leaves half a file.
#include <string>
#include <string_view>

namespace app {

// False when the file cannot be written, with the reason ("No space left on device") in `error`.
// A device, a pipe or a symbolic link (/dev/full, /dev/stdout) is written in place: it cannot be replaced.
bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace app
