#include "platform/WholeFile.h"

#include <windows.h>

#include <io.h>

#include <algorithm>
#include <cstdint>
#include <fcntl.h>

#include "platform/TerminalText.h"
#include "platform/windows/WideText.h"

// The Windows side. Windows has no unnamed files, so the new file has a
// name from the start, ".name.XXXXXX" beside the target (one folder, so one
// volume and the replace is a rename). It is marked delete-pending right
// after it is created (SetFileInformationByHandle, FileDispositionInfo):
// the system removes it when its last handle closes, which is also when
// the process dies, killed or not. FILE_FLAG_DELETE_ON_CLOSE would do the
// same, but that flag cannot be taken back, and the file must stay once it
// is committed; the disposition can be cleared, and Wine (8.0, measured)
// sets, clears and honours it on a killed process as Windows does. commit()
// clears it, closes the file and renames it over the target in one step
// guarded against the console's Ctrl+C, Ctrl+Break and close events, whose
// handler removes a new file that is no longer delete-pending. Only a kill
// in the instant between the clear and the rename can leave the new file,
// whole, beside the old one.
//
// fd_ holds a C runtime descriptor over the file's handle (so the shared
// member keeps its meaning: open while >= 0), and fail() takes a
// GetLastError() code here.

namespace lightning {

namespace {

constexpr DWORD ReadOnlyRefused = 0xE0000001; // our own code, never the system's

// The new files that are no longer delete-pending and must not outlive a
// console event that ends the program. The handler runs on a thread of its
// own, so the list is behind a lock, which commit() also holds from the
// clear to the rename: the handler sees a file either before it has a name
// worth removing or after it is the target.
constexpr int GuardSlots = 64;
SRWLOCK GuardLock = SRWLOCK_INIT;
std::wstring PendingName[GuardSlots];
bool PendingUsed[GuardSlots] = {};
bool PendingNamed[GuardSlots] = {};
bool Ending = false;

BOOL WINAPI RemovePendingNames(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    AcquireSRWLockExclusive(&GuardLock);
    // No rename after this: the program is about to end.
    Ending = true;
    for (int slot = 0; slot < GuardSlots; ++slot)
        if (PendingUsed[slot] && PendingNamed[slot])
            DeleteFileW(PendingName[slot].c_str());
    ReleaseSRWLockExclusive(&GuardLock);
    // The next handler, in the end the system's, ends the program as
    // without this one.
    return FALSE;
}

int Guard(const std::wstring& name)
{
    AcquireSRWLockExclusive(&GuardLock);
    static bool installed = false;
    if (!installed)
        installed = SetConsoleCtrlHandler(RemovePendingNames, TRUE) != 0;
    int found = -1;
    for (int slot = 0; slot < GuardSlots && found < 0; ++slot) {
        if (!PendingUsed[slot]) {
            PendingName[slot] = name;
            PendingUsed[slot] = true;
            PendingNamed[slot] = false;
            found = slot;
        }
    }
    ReleaseSRWLockExclusive(&GuardLock);
    return found;
}

// Held by the caller.
void UnguardLocked(int& slot)
{
    if (slot >= 0) {
        PendingUsed[slot] = false;
        PendingName[slot].clear();
    }
    slot = -1;
}

void Unguard(int& slot)
{
    AcquireSRWLockExclusive(&GuardLock);
    UnguardLocked(slot);
    ReleaseSRWLockExclusive(&GuardLock);
}

HANDLE HandleOf(int fd)
{
    return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool SetDeletePending(HANDLE file, bool pending)
{
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = pending ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition) != 0;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Where the folder part of a name ends: after its last separator, or after
// a drive's colon ("C:name"), or 0.
std::size_t FolderLength(const std::string& path)
{
    const std::size_t separator = path.find_last_of("\\/");
    if (separator != std::string::npos)
        return separator + 1;
    if (path.size() >= 2 && path[1] == ':')
        return 2;
    return 0;
}

// A named pipe ("\\.\pipe\name", either separator): opening one to look
// at it would take one of its server's instances, so it is never probed.
bool IsPipeName(const std::string& path)
{
    if (path.size() < 9 || !IsSeparator(path[0]) || !IsSeparator(path[1]) || path[2] != '.' || !IsSeparator(path[3]))
        return false;
    const std::string word = path.substr(4, 4);
    return CompareStringOrdinal(windows::Wide(word).c_str(), -1, L"pipe", -1, TRUE) == CSTR_EQUAL && IsSeparator(path[8]);
}

// "\\?\Z:\x\y" from GetFinalPathNameByHandleW as "Z:\x\y", and
// "\\?\UNC\server\share" as "\\server\share"; the long form is kept where
// the short one would not name the file (a name longer than MAX_PATH).
std::wstring WithoutLongPrefix(std::wstring path)
{
    if (path.size() > MAX_PATH - 12)
        return path;
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0)
        return L"\\" + path.substr(7);
    if (path.rfind(L"\\\\?\\", 0) == 0 && path.size() >= 6 && path[5] == L':')
        return path.substr(4);
    return path;
}

// The new file's own name beside its target: the prefix and six random
// letters, ".lightning-risk-q3zk9x", whatever the target is called. Of a
// fixed length well under the 255 characters of a name, so that a target
// whose own name is as long as that can still be written, and one that is
// left behind is known for ours.
std::string TemporaryName(const std::string& folder)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long state = static_cast<unsigned long long>(GetCurrentProcessId()) * 0x9E3779B97F4A7C15ull ^
                                      static_cast<unsigned long long>(GetTickCount64());
    std::string name = folder + ".lightning-risk-";
    for (int i = 0; i < 6; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        name += Letters[(state >> 33) % (sizeof Letters - 1)];
    }
    return name;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw WholeFileError("cannot write \"" + TerminalText(path) + "\": " + reason);
}

// The longest name the volume holding `path` takes, in UTF-16 units: 255
// on NTFS, FAT and most others, which is also the answer when the volume
// cannot be asked.
DWORD LongestName(const std::wstring& path)
{
    std::wstring root(path.size() + MAX_PATH + 1, L'\0');
    DWORD longest = 0;
    if (GetVolumePathNameW(path.c_str(), root.data(), static_cast<DWORD>(root.size())) &&
        GetVolumeInformationW(root.c_str(), nullptr, 0, nullptr, &longest, nullptr, nullptr, 0) && longest > 0)
        return longest;
    return 255;
}

// Refuses a name whose last part is longer than its volume allows, for
// what it is: Windows would answer "file not found", or nothing clearer.
void RefuseLongName(const std::string& path)
{
    const std::wstring wide = windows::Wide(path.substr(FolderLength(path)));
    if (wide.size() <= 255)
        return;
    const DWORD longest = LongestName(windows::Wide(path));
    if (wide.size() > longest)
        Refuse(path, "the name is too long: " + std::to_string(wide.size()) + " characters, where the file system "
                     "allows " + std::to_string(longest));
}

} // namespace

WholeFile::WholeFile(const std::string& path) : path_(path)
{
    if (path.empty())
        fail(ERROR_FILE_NOT_FOUND);
    const std::wstring wide = windows::Wide(path);

    // What the name holds now: a device or pipe is written as it is, a
    // folder or read-only file refused, a file replaced where it really
    // is (a link to it stays a link).
    bool device = IsPipeName(path);
    target_ = path;
    if (!device) {
        RefuseLongName(path);
        const HANDLE probe = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION information{};
            if (GetFileType(probe) != FILE_TYPE_DISK) {
                device = true;
            } else if (GetFileInformationByHandle(probe, &information)) {
                if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    CloseHandle(probe);
                    Refuse(path, "it is a folder");
                }
                if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
                    CloseHandle(probe);
                    fail(static_cast<int>(ReadOnlyRefused));
                }
                existed_ = true;
                std::wstring final(MAX_PATH, L'\0');
                DWORD length = GetFinalPathNameByHandleW(probe, final.data(), static_cast<DWORD>(final.size()),
                                                         FILE_NAME_NORMALIZED);
                if (length >= final.size()) {
                    final.resize(length);
                    length = GetFinalPathNameByHandleW(probe, final.data(), static_cast<DWORD>(final.size()),
                                                       FILE_NAME_NORMALIZED);
                }
                if (length > 0 && length < final.size()) {
                    final.resize(length);
                    target_ = windows::Utf8(WithoutLongPrefix(final));
                }
            }
            CloseHandle(probe);
        } else {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND)
                fail(static_cast<int>(error));
        }
    }
    if (device) {
        const HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            fail(static_cast<int>(GetLastError()));
        fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_BINARY);
        if (fd_ < 0) {
            CloseHandle(file);
            fail(ERROR_TOO_MANY_OPEN_FILES);
        }
        direct_ = true;
        return;
    }

    const std::size_t folderLength = FolderLength(target_);
    folder_ = target_.substr(0, folderLength);
    base_ = target_.substr(folderLength);
    if (base_.empty())
        Refuse(path, "it is a folder");

    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        std::string name = TemporaryName(folder_);
        // Shared for deleting: the console handler may remove it by name.
        file = CreateFileW(windows::Wide(name).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            temporary_ = std::move(name);
        } else {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
                fail(static_cast<int>(error));
        }
    }
    if (file == INVALID_HANDLE_VALUE)
        fail(ERROR_FILE_EXISTS);
    fd_ = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_BINARY);
    if (fd_ < 0) {
        CloseHandle(file);
        DeleteFileW(windows::Wide(temporary_).c_str());
        temporary_.clear();
        fail(ERROR_TOO_MANY_OPEN_FILES);
    }
    guard_ = Guard(windows::Wide(temporary_));
    // Where the file system cannot mark it, the file keeps its name, which
    // every failure seen removes and the console handler too.
    unnamed_ = SetDeletePending(file, true);
    if (!unnamed_ && guard_ >= 0) {
        AcquireSRWLockExclusive(&GuardLock);
        PendingNamed[guard_] = true;
        ReleaseSRWLockExclusive(&GuardLock);
    }
}

WholeFile::~WholeFile()
{
    discard();
}

void WholeFile::fail(int error)
{
    discard();
    const auto code = static_cast<DWORD>(error);
    Refuse(path_, code == ReadOnlyRefused ? "the file is read-only" : windows::SystemMessage(code));
}

void WholeFile::write(std::string_view bytes)
{
    if (fd_ < 0 || prepared_)
        fail(ERROR_INVALID_HANDLE);
    const HANDLE file = HandleOf(fd_);
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), std::size_t{1} << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            fail(static_cast<int>(GetLastError()));
        if (written == 0)
            fail(ERROR_WRITE_FAULT);
        bytes.remove_prefix(written);
    }
}

void WholeFile::commit()
{
    prepare(false);
    place();
}

void WholeFile::prepare(bool)
{
    if (fd_ < 0 || prepared_)
        fail(ERROR_INVALID_HANDLE);
    prepared_ = true;
    if (direct_)
        return;
    // On the disk before it takes the name: a crash after the rename must
    // not leave the name on an empty or partial file.
    if (!FlushFileBuffers(HandleOf(fd_)))
        fail(static_cast<int>(GetLastError()));
}

void WholeFile::place()
{
    if (fd_ < 0 || !prepared_)
        fail(ERROR_INVALID_HANDLE);
    if (direct_) {
        const int closed = _close(fd_);
        fd_ = -1;
        if (closed != 0)
            fail(ERROR_WRITE_FAULT);
        return;
    }
    const std::wstring temporary = windows::Wide(temporary_);
    const std::wstring target = windows::Wide(target_);
    AcquireSRWLockExclusive(&GuardLock);
    DWORD error = ERROR_SUCCESS;
    if (Ending) {
        error = ERROR_OPERATION_ABORTED;
    } else if (unnamed_ && !SetDeletePending(HandleOf(fd_), false)) {
        error = GetLastError();
    } else {
        unnamed_ = false;
        if (guard_ >= 0)
            PendingNamed[guard_] = true;
        // Closed before the rename, which opens the file by its name.
        _close(fd_);
        fd_ = -1;
        bool placed = false;
        if (existed_) {
            // Keeps what Windows carries from the old file to the new.
            placed = ReplaceFileW(target.c_str(), temporary.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                  nullptr, nullptr) != 0;
            error = placed ? ERROR_SUCCESS : GetLastError();
            // Gone in the meantime, or gone without the new file taking
            // its place: the new file is moved to the name.
            if (!placed && error != ERROR_FILE_NOT_FOUND && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT &&
                error != ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
                ReleaseSRWLockExclusive(&GuardLock);
                fail(static_cast<int>(error));
            }
        }
        const bool oldGone = existed_ && !placed && error != ERROR_FILE_NOT_FOUND;
        if (!placed) {
            placed = MoveFileExW(temporary.c_str(), target.c_str(),
                                 MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
            error = placed ? ERROR_SUCCESS : GetLastError();
        }
        if (!placed && oldGone) {
            // ReplaceFileW removed the old file but could not rename the
            // new one: the new file, whole, is the only content left, so it
            // stays under its own name and the message says where.
            UnguardLocked(guard_);
            const std::string kept = temporary_;
            temporary_.clear();
            ReleaseSRWLockExclusive(&GuardLock);
            Refuse(path_, windows::SystemMessage(error) + "; the new content is in \"" + TerminalText(kept) + "\"");
        }
        if (placed) {
            UnguardLocked(guard_);
            temporary_.clear();
        }
    }
    ReleaseSRWLockExclusive(&GuardLock);
    if (error != ERROR_SUCCESS)
        fail(static_cast<int>(error));
}

void WholeFile::discard() noexcept
{
    // Still delete-pending: closing removes it.
    if (fd_ >= 0) {
        _close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        if (!unnamed_)
            DeleteFileW(windows::Wide(temporary_).c_str());
        temporary_.clear();
    }
    unnamed_ = false;
    Unguard(guard_);
}

} // namespace lightning
