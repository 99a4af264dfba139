#include "engine/core/UserCache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include <unistd.h>

namespace engine {

std::string UserCacheDir(std::string_view what) {
    namespace fs = std::filesystem;
    fs::path dir;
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
    // Two processes, or two fonts of one, may write the same entry: each its own aside.
    static int serial = 0;
    std::string temp = path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
    {
        std::ofstream out(temp, std::ios::binary);
        for (auto part : parts) out.write(part.data(), static_cast<std::streamsize>(part.size()));
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) std::remove(temp.c_str());
}

bool ReadCacheEntry(std::ifstream& in, const std::string& path, const char* magic, void* header, size_t headerSize,
                    size_t minSize, uint64_t& size) {
    in.open(path, std::ios::binary | std::ios::ate);
    if (!in) return false;
    auto end = static_cast<std::streamoff>(in.tellg());
    if (end < static_cast<std::streamoff>(minSize)) return false;
    in.seekg(0);
    if (!in.read(static_cast<char*>(header), static_cast<std::streamsize>(headerSize))) return false;
    if (std::memcmp(header, magic, 8) != 0) return false;
    size = static_cast<uint64_t>(end);
    return true;
}

}  // namespace engine
