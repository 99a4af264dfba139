/*
 * Detects edits by comparing a fresh snapshot of paths, times and sizes with the one kept from the
 * last change.
 */
#include "engine/content/ContentWatcher.h"

#include <filesystem>

namespace engine {

ContentWatcher::ContentWatcher(std::string root) : _root(std::move(root)), _last(Scan()) {}

std::map<std::string, ContentWatcher::Stamp> ContentWatcher::Scan() const {
    namespace fs = std::filesystem;
    std::map<std::string, Stamp> out;
    std::error_code ec;
    // The error_code overloads keep a missing directory from throwing: the walk just ends, and the
    // map holds what was gathered so far.
    for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::error_code fec;
        if (!it->is_regular_file(fec)) continue;
        auto time = it->last_write_time(fec).time_since_epoch().count();
        auto size = it->file_size(fec);
        out[it->path().string()] = {static_cast<int64_t>(time), fec ? 0 : size};
    }
    return out;
}

bool ContentWatcher::Changed() {
    auto now = Scan();
    if (now == _last) return false;
    _last = std::move(now);
    return true;
}

}  // namespace engine
