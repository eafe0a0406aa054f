/*
 * Replaces a regular file by filling a temporary file beside it, syncing that and renaming it over
 * the target, so a failure before the rename leaves the old content in place. Devices and pipes
 * are opened and written directly instead. Failures on either route become a WholeFileError naming
 * the path as the caller gave it.
 */
#include "platform/WholeFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lightning {

namespace {

[[noreturn]] void Fail(const std::string& path, int error)
{
    throw WholeFileError("cannot write \"" + path + "\": " + std::strerror(error));
}

void WriteAll(int fd, std::string_view bytes, const std::string& path)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(path, errno);
        }
        // A write may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

} // namespace

void WriteWholeFile(const std::string& path, std::string_view bytes)
{
    std::string target = path;
    struct stat existing{};
    const bool exists = ::stat(path.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        if (fd < 0)
            Fail(path, errno);
        try {
            WriteAll(fd, bytes, path);
        } catch (...) {
            ::close(fd);
            throw;
        }
        if (::close(fd) != 0)
            Fail(path, errno);
        return;
    }
    if (exists) {
        // Through links, to the file itself: renaming over a link would
        // replace the link and leave the file it names as it was.
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved) != nullptr)
            target = resolved;
    }

    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Staying in the target's folder keeps the rename within one file system, where it is atomic:
    // "out/a.md" gives "out/.a.md.XXXXXX". mkostemp fills in the X's in this string, which then
    // holds the real name.
    std::string temporary = folder + "." + base + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        Fail(path, errno);
    bool open = true;
    try {
        WriteAll(fd, bytes, path);
        // The new file gets the old one's permissions, or those a new file
        // gets from the umask.
        mode_t mode = existing.st_mode & 07777;
        if (!exists) {
            // The umask can be read only by setting it, so it is put back at once. A umask of 022
            // gives mode 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            mode = 0666 & ~mask;
        }
        if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
            Fail(path, errno);
        // Cleared before closing, so that the handler does not close the descriptor twice when
        // close reports an error.
        open = false;
        if (::close(fd) != 0)
            Fail(path, errno);
    } catch (...) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // Saved first because unlink may overwrite errno.
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail(path, error);
    }
}

} // namespace lightning
