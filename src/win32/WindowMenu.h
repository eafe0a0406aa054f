#pragma once

// The window's menu bar, keys and context menu on Windows, made from the
// calculator's command table, the one the Linux window's menus come from.
// Windows only.

#include <windows.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calculator/WindowCommands.h"

namespace lightning::win32 {

// A command's identifier in WM_COMMAND, from its menu item or its key.
constexpr int CommandId(Command command) { return 3000 + static_cast<int>(command); }
std::optional<Command> CommandOfId(int id);

// The item's text as a Windows menu shows it: the table's text with its
// mnemonic, a gap, a tab and the keys: "Save &As…  \tCtrl+Shift+S". The
// system puts the keys of all items in a column of their own, after the
// widest text before a tab; Wine starts that column where that text ends,
// and without the gap the widest item ran into its keys.
std::wstring MenuItemText(const CommandSpec& spec);
// What MenuItemText puts between an item's text and its tab.
inline constexpr wchar_t MenuKeysGap[] = L"    ";

// Empties Open Recent's `menu` and fills it with `paths`: each item its
// number and its name shortened and made visible, as both windows show it
// (RecentMenuText), its identifier RecentFileId of its place.
void ShowRecentFiles(HMENU menu, const std::vector<std::string>& paths);

// The table's keys ("Ctrl+Shift+S", "F1") as an accelerator for the
// command; nullopt for a command without keys or with keys it cannot read.
std::optional<ACCEL> AcceleratorOf(const CommandSpec& spec);

// The menu bar: File, Edit and Help with the table's items in its order and
// its separators. The commands in `unavailable` are shown greyed, and
// their keys do nothing (the system passes no key of a greyed item on).
HMENU MakeMenuBar(std::span<const Command> unavailable);

// The submenu of `command` (Open Recent) in a bar MakeMenuBar made: the
// menu holding its item, the item's place there, and the submenu itself.
// False when the bar has none.
bool FindSubmenu(HMENU bar, Command command, HMENU& menu, UINT& position, HMENU& submenu);

// Every command's keys; the caller destroys the table.
HACCEL MakeAccelerators();

// The commands with a place in the context menu, in its order.
HMENU MakeContextMenu(std::span<const Command> unavailable);

} // namespace lightning::win32
