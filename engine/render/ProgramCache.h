#pragma once
// Linked GL programs kept as driver binaries (glGetProgramBinary) in the
// user's cache (poseway/programs), so that a later start links none from
// source. An entry is named and keyed by a hash of both stages' sources and
// the GL renderer and version; one that is short, altered, made by another
// driver or refused by this one is not used, and the program is built from
// source and stored again. Best effort: without a cache folder it stores nothing.
#include <GLES3/gl3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class ProgramCache {
public:
    // `driver` names the GL implementation (renderer and version strings); entries live in `dir`,
    // none when it is empty. The GL context must be current.
    ProgramCache(std::string driver, std::string dir);

    // False without a cache folder or when the driver has no binary format: nothing is kept.
    bool IsOn() const { return !_dir.empty(); }
    // A linked program made from the cached binary of these sources, or 0.
    GLuint Load(const std::string& vertex, const std::string& fragment) const;
    // Keeps the binary of `program`, linked from these sources.
    void Store(GLuint program, const std::string& vertex, const std::string& fragment) const;
    // Where the entry for these sources lives; empty without a cache folder.
    std::string PathOf(const std::string& vertex, const std::string& fragment) const;

private:
    uint64_t KeyOf(const std::string& vertex, const std::string& fragment) const;
    // The entry for a key made by KeyOf; needs a cache folder.
    std::string EntryPath(uint64_t key) const;
    std::string _driver;
    std::string _dir;
    std::vector<GLint> _formats;  // the binary formats the driver takes
};

}  // namespace engine
