/*
 * Writes bytes to a path by one of two routes: a regular or missing target gets a temporary file
 * and a rename, while anything else is opened and written in place. Both routes share one write
 * loop, which also closes the descriptor, and both report an errno value as text through Fail.
 */
#include "engine/core/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

bool Fail(std::string* error, int err) {
    if (error) *error = std::strerror(err);
    return false;
}

// Writes everything and closes `fd`; the errno of the first failure, or 0.
int WriteAll(int fd, std::string_view bytes, bool sync) {
    int err = 0;
    while (!bytes.empty() && !err) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        // A signal before any byte was written is no failure, so the same bytes are tried again.
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as an I/O error, or the loop could spin without end.
        if (n <= 0)
            err = n < 0 ? errno : EIO;
        else
            bytes.remove_prefix(static_cast<size_t>(n));
    }
    if (!err && sync && ::fsync(fd) != 0) err = errno;
    // The descriptor is closed even after a failure, but a close error never hides an earlier one.
    if (::close(fd) != 0 && !err) err = errno;
    return err;
}

std::string TemporaryNameFor(const std::filesystem::path& target) {
    // The process id tells processes apart, and the atomic counter tells calls within one process
    // apart.
    static std::atomic<unsigned> counter{0};
    auto name =
        "." + target.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    // It stays in the target's own folder because rename cannot cross file systems.
    return (target.parent_path() / name).string();
}

}  // namespace

bool WriteOutputFile(const std::string& path, std::string_view bytes, std::string* error, bool sync) {
    if (path.empty()) return Fail(error, ENOENT);
    struct stat st {};
    // stat follows links, so a link to a directory is refused here as well.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return Fail(error, EISDIR);
    // A rename would replace a link (/dev/stdout) rather than write through it.
    if (::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0) return Fail(error, errno);
        if (int err = WriteAll(fd, bytes, false)) return Fail(error, err);
        return true;
    }
    std::string temp = TemporaryNameFor(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(error, errno);
    if (int err = WriteAll(fd, bytes, sync)) {
        ::unlink(temp.c_str());
        return Fail(error, err);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first, since unlink may overwrite errno.
        int err = errno;
        ::unlink(temp.c_str());
        return Fail(error, err);
    }
    return true;
}

}  // namespace engine
