#include "win32/RecentFiles.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/windows/WideText.h"

namespace lightning::win32 {

namespace {

using lightning::windows::Utf8;
using lightning::windows::Wide;

// The longest name the system's wide calls take.
constexpr std::size_t LongestPath = 32767;
// A list of eight such names, with room to spare; a larger value is no list.
constexpr DWORD LargestValue = 1 << 20;

// The value's data as wide characters; nothing for a value that is
// missing, too large or no REG_MULTI_SZ. Its size, asked first, is checked
// before anything is made for it, and the read is bounded by what was made:
// a value grown in between fails the read instead of overrunning it.
std::wstring ReadValue()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, RecentFilesKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    std::wstring data;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, RecentFilesValue, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && bytes <= LargestValue) {
        // A value written by another program may lack its closing NULs.
        data.assign(bytes / sizeof(wchar_t) + 2, L'\0');
        DWORD read = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        if (RegQueryValueExW(key, RecentFilesValue, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &read) ==
                ERROR_SUCCESS &&
            type == REG_MULTI_SZ)
            data.resize(std::min<std::size_t>(read / sizeof(wchar_t), data.size()));
        else
            data.clear();
    }
    RegCloseKey(key);
    return data;
}

// Written as one value: the list is replaced whole or not at all.
void Store(const std::vector<std::string>& paths)
{
    std::wstring data;
    for (const std::string& path : paths) {
        data += Wide(path);
        data += L'\0';
    }
    data += L'\0';
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, RecentFilesKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return; // the list is a convenience: the file itself was opened or saved
    RegSetValueExW(key, RecentFilesValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::string Absolute(const std::string& path)
{
    const std::wstring wide = Wide(path);
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return path;
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    if (written == 0 || written >= length)
        return path;
    full.resize(written);
    return Utf8(full);
}

} // namespace

std::vector<std::string> RecentFiles()
{
    // Each string in turn, split at its NUL, until eight names are found:
    // a value of half a million empty strings is never half a million
    // strings at once.
    const std::wstring data = ReadValue();
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < data.size() && paths.size() < RecentFilesKept) {
        std::size_t end = data.find(L'\0', start);
        if (end == std::wstring::npos)
            end = data.size();
        const std::wstring_view name(data.data() + start, end - start);
        start = end + 1;
        if (name.empty() || name.size() > LongestPath)
            continue;
        std::string path = Utf8(name);
        if (std::ranges::find(paths, path) == paths.end())
            paths.push_back(std::move(path));
    }
    return paths;
}

void AddRecentFile(const std::string& path)
{
    const std::string absolute = Absolute(path);
    std::vector<std::string> paths = RecentFiles();
    std::erase(paths, absolute);
    paths.insert(paths.begin(), absolute);
    if (paths.size() > RecentFilesKept)
        paths.resize(RecentFilesKept);
    Store(paths);
}

void RemoveRecentFile(const std::string& path)
{
    std::vector<std::string> paths = RecentFiles();
    if (std::erase(paths, path) > 0)
        Store(paths);
}

} // namespace lightning::win32
