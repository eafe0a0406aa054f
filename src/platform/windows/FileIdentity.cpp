#include "platform/FileIdentity.h"

#include <windows.h>

#include <io.h>

#include <algorithm>

#include "platform/windows/WideText.h"

// The Windows side. A file is known by its volume's serial number and its
// index on that volume (GetFileInformationByHandle), which is what stays the
// same through "\" and "/", ".." and case spellings, short names, hard links
// and symbolic links or junctions that Windows follows when it opens a name.
// FollowLinks gives the name as it is: Windows resolves links itself at
// every open, and the writer replaces the file a link leads to by asking the
// open file for its final name.

namespace lightning {

namespace {

struct Identity {
    bool known = false;
    bool regular = false; // a file on a disk, not a folder
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;
};

bool SameIdentity(const Identity& a, const Identity& b)
{
    return a.known && b.known && a.volume == b.volume && a.high == b.high && a.low == b.low;
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// A named pipe ("\\.\pipe\name", either separator): opening one to look
// at it would take one of its server's instances.
bool IsPipeName(const std::wstring& path)
{
    return path.size() > 9 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == L'.' &&
           IsSeparator(path[3]) && CompareStringOrdinal(path.c_str() + 4, 4, L"pipe", 4, TRUE) == CSTR_EQUAL &&
           IsSeparator(path[8]);
}

Identity IdentityOfHandle(HANDLE file)
{
    Identity identity;
    BY_HANDLE_FILE_INFORMATION information{};
    if (file == INVALID_HANDLE_VALUE || file == nullptr || GetFileType(file) != FILE_TYPE_DISK)
        return identity;
    if (!GetFileInformationByHandle(file, &information)) {
        // A handle opened for writing only (a shell's ">>") may not be
        // allowed to read the file's attributes; a second handle on the
        // same file, for its attributes alone, is.
        const HANDLE attributes =
            ReOpenFile(file, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (attributes == INVALID_HANDLE_VALUE)
            return identity;
        const BOOL read = GetFileInformationByHandle(attributes, &information);
        CloseHandle(attributes);
        if (!read)
            return identity;
    }
    identity.known = true;
    identity.regular = (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    identity.volume = information.dwVolumeSerialNumber;
    identity.high = information.nFileIndexHigh;
    identity.low = information.nFileIndexLow;
    return identity;
}

// Opened for its attributes only, which neither reads nor locks the file;
// folders open too.
Identity IdentityOf(const std::string& path)
{
    const std::wstring wide = windows::Wide(path);
    if (wide.empty() || IsPipeName(wide))
        return {};
    const HANDLE file = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    const Identity identity = IdentityOfHandle(file);
    CloseHandle(file);
    return identity;
}

// The full name Windows makes of `path` ("." and ".." gone, "/" made "\",
// trailing dots and spaces of the last name dropped), split into its folder
// and its last name.
bool FullName(const std::string& path, std::wstring& folder, std::wstring& name)
{
    const std::wstring wide = windows::Wide(path);
    if (wide.empty())
        return false;
    std::wstring full(MAX_PATH, L'\0');
    DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length);
        length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    if (length == 0 || length >= full.size())
        return false;
    full.resize(length);
    const std::size_t separator = full.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator + 1 == full.size())
        return false;
    folder = full.substr(0, separator + 1);
    name = full.substr(separator + 1);
    return true;
}

[[noreturn]] void FailRead(DWORD error)
{
    throw FileReadError(windows::SystemMessage(error));
}

} // namespace

bool SameFile(const std::string& a, const std::string& b)
{
    return SameIdentity(IdentityOf(a), IdentityOf(b));
}

bool SameTarget(const std::string& a, const std::string& b)
{
    const Identity first = IdentityOf(a);
    const Identity second = IdentityOf(b);
    if (first.known || second.known)
        return first.regular && SameIdentity(first, second);
    // Names still to be created, or devices, which have no identity: one
    // file if they are one name in one folder, the name compared as
    // Windows compares names, without regard to case.
    std::wstring firstFolder, firstName, secondFolder, secondName;
    if (!FullName(a, firstFolder, firstName) || !FullName(b, secondFolder, secondName))
        return false;
    if (CompareStringOrdinal(firstName.c_str(), static_cast<int>(firstName.size()), secondName.c_str(),
                             static_cast<int>(secondName.size()), TRUE) != CSTR_EQUAL)
        return false;
    // A device name such as NUL has no folder of its own: it is no file.
    if (IsPipeName(firstFolder + firstName) || firstFolder.rfind(L"\\\\.\\", 0) == 0)
        return false;
    return SameFile(windows::Utf8(firstFolder), windows::Utf8(secondFolder));
}

bool SameFileAsDescriptor(const std::string& path, int fd)
{
    if (fd < 0)
        return false;
    const Identity named = IdentityOf(path);
    if (!named.regular)
        return false;
    return SameIdentity(named, IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(fd))));
}

bool SameFileDescriptors(int a, int b)
{
    if (a < 0 || b < 0)
        return false;
    const Identity first = IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(a)));
    const Identity second = IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(b)));
    return first.regular && second.regular && SameIdentity(first, second);
}

std::string FollowLinks(const std::string& path)
{
    return path;
}

std::string ReadRegularFile(const std::string& path, std::size_t limit)
{
    const std::wstring wide = windows::Wide(path);
    if (wide.empty())
        FailRead(ERROR_FILE_NOT_FOUND);
    if (IsPipeName(wide))
        throw FileReadError("is not a regular file");
    // Opening a device or folder does not block; reading one might, so the
    // type is checked on what was opened before anything is read.
    const HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE)
        FailRead(GetLastError());
    struct HandleCloser {
        HANDLE file;
        ~HandleCloser() { CloseHandle(file); }
    } closer{file};
    if (GetFileType(file) != FILE_TYPE_DISK)
        throw FileReadError("is not a regular file");
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(file, &information))
        FailRead(GetLastError());
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        throw FileReadError("is a folder");

    std::string text(limit + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - got, std::size_t{1} << 30));
        DWORD count = 0;
        if (!ReadFile(file, text.data() + got, chunk, &count, nullptr))
            FailRead(GetLastError());
        if (count == 0)
            break;
        got += count;
    }
    text.resize(got);
    return text;
}

} // namespace lightning
