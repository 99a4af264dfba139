/*
 * Finds the cache folder and writes and reads entries in it. Failures come back as an empty path
 * or false, or are dropped on writing, so a caller can go on without a cache.
 */
#include "engine/core/UserCache.h"

#include "engine/core/OutputFile.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace engine {

std::string UserCacheDir(std::string_view what) {
    namespace fs = std::filesystem;
    fs::path dir;
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        dir = fs::path(xdg) / "poseway" / what;
    else if (const char* home = std::getenv("HOME"); home && *home)
        dir = fs::path(home) / ".cache" / "poseway" / what;
    else
        return {};
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return {};
    return dir.string();
}

void WriteCacheEntry(const std::string& path, std::initializer_list<std::string_view> parts) {
    std::string bytes;
    for (auto part : parts) bytes += part;
    // A crash loses at most an entry, made again at the next start: no need to wait for the disk.
    WriteOutputFile(path, bytes, nullptr, false);
}

bool ReadCacheEntry(std::ifstream& in, const std::string& path, const char* magic, void* header, size_t headerSize,
                    size_t minSize, uint64_t& size) {
    // Opened at the end so that tellg gives the size; the read position then returns to the start
    // for the header.
    in.open(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto end = static_cast<std::streamoff>(in.tellg());
    // A failed tellg gives -1, which is refused here too.
    if (end < static_cast<std::streamoff>(minSize)) return false;
    in.seekg(0);
    if (!in.read(static_cast<char*>(header), static_cast<std::streamsize>(headerSize))) return false;
    // Compares 8 bytes, so headerSize must be at least 8.
    if (std::memcmp(header, magic, 8) != 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

}  // namespace engine
