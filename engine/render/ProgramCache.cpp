/*
 * Saves linked GL programs to disk as driver binaries and brings them back. Load and Store derive
 * the same key from the driver name and both sources, and that key names the file and is repeated
 * in its header. Load checks the entry step by step and returns 0 at the first mismatch, leaving
 * the caller to build from source. An empty _dir turns the whole cache off.
 */
#include "engine/render/ProgramCache.h"

#include "engine/core/Hash.h"
#include "engine/core/UserCache.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

namespace engine {
namespace {

// Written to disk as raw bytes, 32 in all with no padding, so the field order and sizes are the
// file format. Change them only together with kMagic, or old entries would be misread.
struct EntryHeader {
    char magic[8];
    uint64_t key;
    uint32_t format;
    uint32_t length;
    uint64_t check;  // of the binary, so that a flipped byte never reaches the driver
};
// Exactly eight characters with no terminator, so compare and copy it by size, not as a string.
constexpr char kMagic[8] = {'P', 'W', 'P', 'R', 'O', 'G', '0', '1'};

}  // namespace

ProgramCache::ProgramCache(std::string driver, std::string dir) : _driver(std::move(driver)), _dir(std::move(dir)) {
    // Stays 0 if the query fails, which then counts as having no formats.
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    _formats.resize(static_cast<size_t>(std::max(count, 0)));
    if (!_formats.empty()) glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, _formats.data());
    // A driver with no binary format has nothing to keep.
    if (_formats.empty()) _dir.clear();
}

uint64_t ProgramCache::KeyOf(const std::string& vertex, const std::string& fragment) const {
    // The lengths keep "ab"+"c" apart from "a"+"bc".
    uint64_t sizes[3] = {_driver.size(), vertex.size(), fragment.size()};
    // The sizes are fixed at 64 bits so that they hash alike whatever the width of size_t.
    uint64_t h = HashMore(kHashSeed, sizes, sizeof sizes);
    h = HashMore(h, _driver.data(), _driver.size());
    h = HashMore(h, vertex.data(), vertex.size());
    return HashMore(h, fragment.data(), fragment.size());
}

std::string ProgramCache::PathOf(const std::string& vertex, const std::string& fragment) const {
    if (_dir.empty()) return {};
    return EntryPath(KeyOf(vertex, fragment));
}

std::string ProgramCache::EntryPath(uint64_t key) const {
    char name[32];
    // Zero padding gives every name the same length: key 0x1f becomes /000000000000001f.program,
    // 26 bytes with the terminator.
    std::snprintf(name, sizeof name, "/%016llx.program", static_cast<unsigned long long>(key));
    return _dir + name;
}

GLuint ProgramCache::Load(const std::string& vertex, const std::string& fragment) const {
    if (_dir.empty()) return 0;
    const uint64_t key = KeyOf(vertex, fragment);
    std::ifstream in;
    EntryHeader h;
    uint64_t size = 0;
    if (!ReadCacheEntry(in, EntryPath(key), kMagic, &h, sizeof h, sizeof h, size)) return 0;
    // Runs before the allocation, so a garbled length cannot size the buffer. A 1000-byte binary
    // needs an entry of exactly 1032 bytes.
    if (h.key != key || h.length == 0 || size != sizeof h + h.length) return 0;
    std::vector<char> binary(h.length);
    if (!in.read(binary.data(), static_cast<std::streamsize>(binary.size()))) return 0;
    if (HashMore(kHashSeed, binary.data(), binary.size()) != h.check) return 0;
    // A format this driver does not take would be a GL error, not just a refusal.
    if (std::find(_formats.begin(), _formats.end(), static_cast<GLint>(h.format)) == _formats.end()) return 0;
    GLuint id = glCreateProgram();
    glProgramBinary(id, h.format, binary.data(), static_cast<GLsizei>(binary.size()));
    GLint ok = 0;
    // A driver may still refuse a binary in a format it lists, and only the link status tells. On
    // success the caller owns the program.
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(id);
        return 0;
    }
    return id;
}

void ProgramCache::Store(GLuint program, const std::string& vertex, const std::string& fragment) const {
    if (_dir.empty()) return;
    const uint64_t key = KeyOf(vertex, fragment);
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    // A length of 0 means that the driver has no binary for this program, so no entry is written.
    if (length <= 0) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    // The driver may write less than it announced; trimming keeps stale zeros out of the length
    // and the checksum.
    binary.resize(static_cast<size_t>(written));
    EntryHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.key = key;
    h.format = format;
    h.length = static_cast<uint32_t>(binary.size());
    h.check = HashMore(kHashSeed, binary.data(), binary.size());
    // The header and the binary go out back to back, the layout that Load's size check expects.
    WriteCacheEntry(EntryPath(key), {{reinterpret_cast<const char*>(&h), sizeof h}, {binary.data(), binary.size()}});
}

}  // namespace engine
