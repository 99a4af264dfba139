#pragma once
// Tells when any file under a content directory was added, removed or
// written since the last look, by comparing sizes and modification times.
// For live reloading in development builds; polling once a second is
// enough, so it needs no file-system notifications.
#include <cstdint>
#include <map>
#include <string>

namespace engine {

class ContentWatcher {
public:
    explicit ContentWatcher(std::string root);
    // True when the directory differs from the last call (or from construction).
    bool Changed();

private:
    using Stamp = std::pair<int64_t, uintmax_t>;  // modification time, size
    std::map<std::string, Stamp> Scan() const;

    std::string _root;
    std::map<std::string, Stamp> _last;
};

}  // namespace engine
