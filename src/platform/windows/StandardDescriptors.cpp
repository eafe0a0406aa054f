#include "platform/StandardDescriptors.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace lightning {

namespace {

// A program started without one of the three (a service, a window
// program's child, a handle closed by its parent) has no handle behind
// its number, which the C library marks with INVALID_HANDLE_VALUE or, for
// "no console", with -2.
bool IsClosed(int fd) noexcept
{
    const intptr_t handle = _get_osfhandle(fd);
    return handle == reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE) || handle == -2;
}

} // namespace

ClosedAtStart EnsureStandardDescriptors() noexcept
{
    ClosedAtStart closed;
    bool* const flags[] = {&closed.input, &closed.output, &closed.error};
    for (int fd = 0; fd <= 2; ++fd) {
        if (IsClosed(fd)) {
            *flags[fd] = true;
            // NUL is Windows' /dev/null; read-write serves input and output.
            const int opened = _open("NUL", _O_RDWR | _O_BINARY);
            if (opened >= 0 && opened != fd) {
                _dup2(opened, fd);
                _close(opened);
            }
        }
        // Bytes go to a pipe or file as they are: the text mode's line ends
        // (\n written as \r\n, \r\n read as \n, Ctrl+Z as the end) would
        // change every figure file and CSV the program writes or reads.
        _setmode(fd, _O_BINARY);
    }
    return closed;
}

} // namespace lightning
