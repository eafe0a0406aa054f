#include "platform/Descriptors.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/windows/WideText.h"

namespace lightning {

namespace {

// The errno value that says the same as a Windows error code, for callers
// that word their messages from errno values on every system.
int ErrnoOf(DWORD error) noexcept
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_PRIVILEGE_NOT_HELD:
        return EACCES;
    case ERROR_DIRECTORY:
        return ENOTDIR;
    case ERROR_FILENAME_EXCED_RANGE:
        return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
        return EPIPE;
    case ERROR_INVALID_HANDLE:
        return EBADF;
    case ERROR_WRITE_PROTECT:
        return EROFS;
    case ERROR_PIPE_BUSY:
        return EBUSY;
    default:
        return EIO;
    }
}

HANDLE HandleOf(int fd) noexcept
{
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) noexcept
{
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The CRT's calls take an unsigned int count.
constexpr std::size_t LargestTransfer = 1u << 30;

// How many bytes at the end of `bytes` begin a UTF-8 sequence that the
// next write completes: a console is written whole characters, and a
// writer may split a character between two writes.
std::size_t OpenSequenceAtEnd(std::string_view bytes) noexcept
{
    const std::size_t n = bytes.size();
    for (std::size_t back = 1; back <= 3 && back <= n; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[n - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back
        std::size_t length = 1;
        if ((byte & 0xE0) == 0xC0)
            length = 2;
        else if ((byte & 0xF0) == 0xE0)
            length = 3;
        else if ((byte & 0xF8) == 0xF0)
            length = 4;
        return length > back ? back : 0;
    }
    return 0;
}

// The start of a character left over from the last write to a console,
// for the three standard descriptors (other descriptors are files here).
struct OpenSequence {
    std::array<char, 4> bytes{};
    std::size_t size = 0;
};
OpenSequence& OpenSequenceOf(int fd) noexcept
{
    static std::array<OpenSequence, 4> sequences;
    return sequences[fd >= 0 && fd <= 2 ? static_cast<std::size_t>(fd) : 3];
}

// Text to a console goes as UTF-16, which the console shows whatever its
// code page is; the bytes themselves would be read in that code page.
int WriteConsoleText(int fd, HANDLE console, std::string_view bytes) noexcept
{
    try {
        OpenSequence& open = OpenSequenceOf(fd);
        std::string text(open.bytes.data(), open.size);
        text.append(bytes);
        const std::size_t keep = OpenSequenceAtEnd(text);
        const std::size_t whole = text.size() - keep;
        open.size = keep;
        for (std::size_t i = 0; i < keep; ++i)
            open.bytes[i] = text[whole + i];
        const std::wstring wide = windows::Wide(std::string_view(text).substr(0, whole));
        std::wstring_view rest(wide);
        while (!rest.empty()) {
            const DWORD chunk = static_cast<DWORD>(rest.size() < 16384 ? rest.size() : 16384);
            DWORD written = 0;
            if (!WriteConsoleW(console, rest.data(), chunk, &written, nullptr))
                return ErrnoOf(GetLastError());
            if (written == 0)
                return EIO;
            rest.remove_prefix(written);
        }
        return 0;
    } catch (...) {
        return ENOMEM;
    }
}

// What the user types at a console, as UTF-8 with plain line ends: the
// console gives UTF-16 whatever its code page is. A line that begins with
// Ctrl+Z ends the input, as it does for the system's own programs.
struct ConsoleInput {
    std::string ready;   // converted, not yet handed out
    wchar_t high = 0;    // the first half of a pair whose second half is still to come
    bool ended = false;
    bool lineStart = true;
};

long long ReadConsoleText(HANDLE console, char* buffer, std::size_t size, int& error) noexcept
{
    static ConsoleInput input;
    if (size == 0)
        return 0;
    try {
        while (input.ready.empty() && !input.ended) {
            wchar_t units[4096];
            std::size_t start = 0;
            if (input.high != 0) {
                units[0] = input.high;
                input.high = 0;
                start = 1;
            }
            DWORD got = 0;
            if (!ReadConsoleW(console, units + start, static_cast<DWORD>(4096 - start), &got, nullptr)) {
                error = ErrnoOf(GetLastError());
                return -1;
            }
            std::size_t count = start + got;
            if (got == 0) {
                input.ended = true;
                count = start;
            } else if (count > 0 && units[count - 1] >= 0xD800 && units[count - 1] < 0xDC00) {
                input.high = units[--count];
            }
            std::wstring text;
            for (std::size_t i = 0; i < count; ++i) {
                const wchar_t unit = units[i];
                if (input.lineStart && unit == 0x1A) {
                    input.ended = true;
                    break;
                }
                if (unit == L'\r' && i + 1 < count && units[i + 1] == L'\n')
                    continue;
                text += unit;
                input.lineStart = unit == L'\n';
            }
            input.ready += windows::Utf8(text);
        }
        const std::size_t count = input.ready.size() < size ? input.ready.size() : size;
        input.ready.copy(buffer, count);
        input.ready.erase(0, count);
        return static_cast<long long>(count);
    } catch (...) {
        error = ENOMEM;
        return -1;
    }
}

} // namespace

bool IsTerminal(int fd) noexcept
{
    return IsConsole(HandleOf(fd));
}

long long ReadSome(int fd, char* buffer, std::size_t size, int& error) noexcept
{
    if (const HANDLE handle = HandleOf(fd); IsConsole(handle))
        return ReadConsoleText(handle, buffer, size, error);
    const int got = _read(fd, buffer, static_cast<unsigned int>(size < LargestTransfer ? size : LargestTransfer));
    if (got < 0) {
        error = errno;
        return -1;
    }
    return got;
}

int WriteAll(int fd, std::string_view bytes) noexcept
{
    if (const HANDLE handle = HandleOf(fd); IsConsole(handle))
        return WriteConsoleText(fd, handle, bytes);
    while (!bytes.empty()) {
        const std::size_t chunk = bytes.size() < LargestTransfer ? bytes.size() : LargestTransfer;
        const int put = _write(fd, bytes.data(), static_cast<unsigned int>(chunk));
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return 0;
}

OpenedFile OpenForReading(const std::string& path) noexcept
{
    OpenedFile file;
    std::wstring name;
    try {
        name = windows::Wide(path);
    } catch (...) {
        file.error = ENOMEM;
        return file;
    }
    if (name.empty() || name.find(L'\0') != std::wstring::npos) {
        file.error = ENOENT;
        return file;
    }
    // Others may read, write and rename the file meanwhile, as on POSIX.
    // Backup semantics open a folder too, so that it can be told from a
    // file that may not be read.
    const HANDLE handle =
        CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file.error = ErrnoOf(GetLastError());
        return file;
    }
    long long size = -1;
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        BY_HANDLE_FILE_INFORMATION information{};
        if (!GetFileInformationByHandle(handle, &information)) {
            file.error = ErrnoOf(GetLastError());
            CloseHandle(handle);
            return file;
        }
        if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CloseHandle(handle);
            file.error = EISDIR;
            return file;
        }
        size = static_cast<long long>((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32) |
                                      information.nFileSizeLow);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        file.error = EMFILE;
        CloseHandle(handle);
        return file;
    }
    file.fd = fd;
    file.size = size;
    return file;
}

void CloseDescriptor(int fd) noexcept
{
    _close(fd);
}

} // namespace lightning
