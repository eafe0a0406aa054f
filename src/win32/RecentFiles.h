#pragma once

// The files opened or saved last, most recent first, kept in the user's
// part of the registry (HKCU\Software\lightning-risk, the value
// "RecentFiles", one name a string) so that the next start lists them
// too, as the Linux window keeps them in its settings. Windows only.

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

namespace lightning::win32 {

inline constexpr std::size_t RecentFilesKept = 8;
inline constexpr wchar_t RecentFilesKey[] = L"Software\\lightning-risk";
inline constexpr wchar_t RecentFilesValue[] = L"RecentFiles";

// Whatever the registry holds, read as hostile: a value of another type is
// no list; an empty name, one over the system's longest path, one that
// came before, and any after the eighth are passed over. UTF-8 names.
std::vector<std::string> RecentFiles();
// Puts `path`, made absolute, first, once, and keeps the list to eight.
void AddRecentFile(const std::string& path);
void RemoveRecentFile(const std::string& path);

// An Open Recent item's identifier in WM_COMMAND, by its place.
constexpr int RecentFileId(std::size_t place) { return 4000 + static_cast<int>(place); }

} // namespace lightning::win32
