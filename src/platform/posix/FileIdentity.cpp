/*
 * Decides whether paths or descriptors lead to one file, and reads regular files up to a limit.
 * Identity is the pair of device and inode, so hard and symbolic links to one file compare equal,
 * and a failed lookup gives false. SameTarget falls back on names when neither file can be looked
 * up, using FollowLinks and then SameFile on the folders. ReadRegularFile reports its failures as
 * FileReadError instead.
 */
#include "platform/FileIdentity.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lightning {

namespace {

[[noreturn]] void FailRead(int error)
{
    throw FileReadError(std::strerror(error));
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first{}, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool SameTarget(const std::string& a, const std::string& b)
{
    struct stat first{}, second{};
    const bool firstExists = ::stat(a.c_str(), &first) == 0;
    const bool secondExists = ::stat(b.c_str(), &second) == 0;
    // When only one can be looked up the answer is false. When both can, they must also be a
    // regular file, so two names of one device do not match.
    if (firstExists || secondExists)
        return firstExists && secondExists && S_ISREG(first.st_mode) && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    // Two names still to be created: one file if they are one name in one
    // folder.
    const std::string firstTarget = FollowLinks(a), secondTarget = FollowLinks(b);
    const std::size_t firstSlash = firstTarget.rfind('/'), secondSlash = secondTarget.rfind('/');
    const std::string firstBase = firstSlash == std::string::npos ? firstTarget : firstTarget.substr(firstSlash + 1);
    const std::string secondBase =
        secondSlash == std::string::npos ? secondTarget : secondTarget.substr(secondSlash + 1);
    if (firstBase.empty() || firstBase != secondBase)
        return false;
    // The slash is kept so that a file in the root still has a folder: "/a" splits into "/" and
    // "a", not into an empty name and "a".
    const std::string firstFolder = firstSlash == std::string::npos ? "." : firstTarget.substr(0, firstSlash + 1);
    const std::string secondFolder = secondSlash == std::string::npos ? "." : secondTarget.substr(0, secondSlash + 1);
    return SameFile(firstFolder, secondFolder);
}

bool SameFileAsDescriptor(const std::string& path, int fd)
{
    struct stat named{}, open{};
    if (fd < 0 || ::stat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || ::fstat(fd, &open) != 0)
        return false;
    // The descriptor's own type needs no check: equal device and inode make it the regular file
    // just looked up.
    return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

bool SameFileDescriptors(int a, int b)
{
    struct stat first{}, second{};
    if (a < 0 || b < 0 || ::fstat(a, &first) != 0 || ::fstat(b, &second) != 0)
        return false;
    return S_ISREG(first.st_mode) && S_ISREG(second.st_mode) && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

std::string FollowLinks(const std::string& path)
{
    std::string current = path;
    // Stops after 40 links, so a loop ends with a name that is still a link. A missing name is
    // returned as it is, which turns a dangling link into the name it would create.
    for (int link = 0; link < 40; ++link) {
        struct stat status{};
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::string target(4096, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        // readlink does not report a cut-off target, so one that fills the buffer is not trusted
        // and the link itself is returned.
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
            return current;
        target.resize(static_cast<std::size_t>(length));
        if (target.front() == '/') {
            current = std::move(target);
        } else {
            // A relative target counts from the link's own folder: "/etc/a" leading to "b" becomes
            // "/etc/b".
            const std::size_t slash = current.rfind('/');
            current = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + target;
        }
    }
    return current;
}

std::string ReadRegularFile(const std::string& path, std::size_t limit)
{
    // Non-blocking, so that opening a FIFO returns at once; the type is
    // then checked on what was opened, not on the name, which may have
    // changed in between.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        FailRead(errno);
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat status{};
    if (::fstat(fd, &status) != 0)
        FailRead(errno);
    if (S_ISDIR(status.st_mode))
        FailRead(EISDIR);
    if (!S_ISREG(status.st_mode))
        throw FileReadError("is not a regular file");
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        FailRead(errno);

    // Room for one byte past the limit lets the caller tell a file that is too large: with a limit
    // of 10, a longer file gives 11 bytes.
    std::string text(limit + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t count = ::read(fd, text.data() + got, text.size() - got);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            FailRead(errno);
        }
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    text.resize(got);
    return text;
}

} // namespace lightning
