/*
 * Thin wrappers over POSIX calls that hand failures back as errno values instead of throwing.
 * Reads and writes interrupted by a signal are repeated.
 */
#include "platform/Descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lightning {

// Stops the build if the header's plain numbers differ from the system's.
static_assert(StandardInput == STDIN_FILENO && StandardOutput == STDOUT_FILENO && StandardError == STDERR_FILENO);

bool IsTerminal(int fd) noexcept
{
    return ::isatty(fd) == 1;
}

long long ReadSome(int fd, char* buffer, std::size_t size, int& error) noexcept
{
    while (true) {
        const ssize_t got = ::read(fd, buffer, size);
        if (got >= 0)
            return static_cast<long long>(got);
        // On EINTR nothing was read, so the same call can be repeated without losing bytes.
        if (errno != EINTR) {
            error = errno;
            return -1;
        }
    }
}

int WriteAll(int fd, std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // After a short write, only the bytes not yet taken are offered again.
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

OpenedFile OpenForReading(const std::string& path) noexcept
{
    OpenedFile file;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        file.error = errno;
        return file;
    }
    struct stat status{};
    if (::fstat(fd, &status) != 0) {
        // Copied before close, which may change errno.
        file.error = errno;
        ::close(fd);
        return file;
    }
    // Opening a folder read-only succeeds and only a later read would fail, so it is turned away
    // here with fd still -1.
    if (S_ISDIR(status.st_mode)) {
        ::close(fd);
        file.error = EISDIR;
        return file;
    }
    file.fd = fd;
    if (S_ISREG(status.st_mode))
        file.size = static_cast<long long>(status.st_size);
    return file;
}

void CloseDescriptor(int fd) noexcept
{
    ::close(fd);
}

} // namespace lightning
