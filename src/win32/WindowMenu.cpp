/*
 * Turns the calculator's command table into Win32 menus and an accelerator table, and turns
 * identifiers back into commands. Menu items and accelerators both carry CommandId, so CommandOfId
 * resolves a WM_COMMAND from either. An item with a submenu starts out empty: FindSubmenu locates
 * it in a finished bar by that same identifier, and ShowRecentFiles can then fill it. Nothing is
 * kept between calls; the menus and the accelerator table are handed to the caller as plain
 * handles.
 */
#include "win32/WindowMenu.h"

#include <algorithm>
#include <vector>

#include "calculator/ShownPath.h"
#include "platform/windows/WideText.h"
#include "win32/RecentFiles.h"

namespace lightning::win32 {

namespace {

UINT Flags(Command command, std::span<const Command> unavailable)
{
    return std::ranges::find(unavailable, command) != unavailable.end() ? MF_GRAYED : MF_ENABLED;
}

// Adds one command at the end of `menu`, for the bar's menus and the context menu alike.
void Append(HMENU menu, const CommandSpec& spec, std::span<const Command> unavailable)
{
    const std::wstring text = MenuItemText(spec);
    if (spec.submenu) {
        // Open Recent: a menu of its own, empty here.
        HMENU sub = CreatePopupMenu();
        // With MF_POPUP the identifier argument carries the submenu's handle, so the command's
        // identifier has to be set in a second step.
        AppendMenuW(menu, MF_POPUP | MF_STRING | Flags(spec.command, unavailable), reinterpret_cast<UINT_PTR>(sub),
                    text.c_str());
        // Its command's identifier too, by which the window finds it.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        // Only the identifier is named here, so the item's text, state and submenu stay as
        // appended.
        info.fMask = MIIM_ID;
        info.wID = static_cast<UINT>(CommandId(spec.command));
        // The item just appended is the last one, at count - 1; TRUE makes the number a position,
        // not an identifier.
        SetMenuItemInfoW(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), TRUE, &info);
        return;
    }
    AppendMenuW(menu, MF_STRING | Flags(spec.command, unavailable), static_cast<UINT_PTR>(CommandId(spec.command)),
                text.c_str());
}

} // namespace

std::optional<Command> CommandOfId(int id)
{
    for (const CommandSpec& spec : WindowCommandTable()) {
        if (CommandId(spec.command) == id)
            return spec.command;
    }
    return std::nullopt;
}

std::wstring MenuItemText(const CommandSpec& spec)
{
    std::wstring text = windows::Wide(spec.text);
    if (!spec.keys.empty())
        text += MenuKeysGap + (L"\t" + windows::Wide(spec.keys));
    return text;
}

void ShowRecentFiles(HMENU menu, const std::vector<std::string>& paths)
{
    // The items behind a deleted one move up, so place 0 is deleted until none is left. A failed
    // deletion ends the loop, which would otherwise never finish.
    while (GetMenuItemCount(menu) > 0) {
        if (!DeleteMenu(menu, 0, MF_BYPOSITION))
            break;
    }
    for (std::size_t place = 0; place < paths.size(); ++place)
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(RecentFileId(place)),
                    windows::Wide(RecentMenuText(place, paths[place])).c_str());
}

// Reads the keys part by part between the plus signs: "Ctrl+Shift+S" sets FCONTROL, then FSHIFT,
// and "S", with no plus after it, is the key that ends the loop.
std::optional<ACCEL> AcceleratorOf(const CommandSpec& spec)
{
    if (spec.keys.empty())
        return std::nullopt;
    ACCEL accel{};
    // The key is given as a virtual-key code; the system heeds the Ctrl, Shift and Alt flags only
    // together with this one.
    accel.fVirt = FVIRTKEY;
    accel.cmd = static_cast<WORD>(CommandId(spec.command));
    std::string_view rest = spec.keys;
    for (;;) {
        const auto plus = rest.find('+');
        const std::string_view part = rest.substr(0, plus);
        if (plus == std::string_view::npos) {
            // The key itself: a letter or digit, or F1 to F12.
            if (part.size() == 1 && ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= '0' && part[0] <= '9'))) {
                // The virtual-key codes of A to Z and 0 to 9 equal their character codes.
                accel.key = static_cast<WORD>(part[0]);
            } else if (part.size() >= 2 && part.size() <= 3 && part[0] == 'F') {
                // "F12" gives 1, then 1 * 10 + 2 = 12, hence VK_F1 + 11, which is VK_F12; "F0" and
                // "F13" are refused. A lone "F" was already taken as a letter above.
                int number = 0;
                for (const char digit : part.substr(1)) {
                    if (digit < '0' || digit > '9')
                        return std::nullopt;
                    number = number * 10 + (digit - '0');
                }
                if (number < 1 || number > 12)
                    return std::nullopt;
                accel.key = static_cast<WORD>(VK_F1 + number - 1);
            } else {
                // Keys ending in a plus, such as "Ctrl+", leave an empty last part and end here
                // too.
                return std::nullopt;
            }
            return accel;
        }
        if (part == "Ctrl")
            accel.fVirt |= FCONTROL;
        else if (part == "Shift")
            accel.fVirt |= FSHIFT;
        else if (part == "Alt")
            accel.fVirt |= FALT;
        else
            return std::nullopt;
        rest.remove_prefix(plus + 1);
    }
}

HMENU MakeMenuBar(std::span<const Command> unavailable)
{
    HMENU bar = CreateMenu();
    for (const MenuSpec& menuSpec : WindowMenuTable()) {
        HMENU menu = CreatePopupMenu();
        // The whole table is gone through for each menu, so a menu's items need not stand together
        // in it.
        for (const CommandSpec& spec : WindowCommandTable()) {
            if (spec.menu != menuSpec.menu)
                continue;
            if (spec.separatorBefore)
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            Append(menu, spec, unavailable);
        }
        AppendMenuW(bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(menu), windows::Wide(menuSpec.title).c_str());
    }
    return bar;
}

HACCEL MakeAccelerators()
{
    std::vector<ACCEL> keys;
    for (const CommandSpec& spec : WindowCommandTable()) {
        if (const std::optional<ACCEL> accel = AcceleratorOf(spec))
            keys.push_back(*accel);
    }
    return CreateAcceleratorTableW(keys.data(), static_cast<int>(keys.size()));
}

bool FindSubmenu(HMENU bar, Command command, HMENU& menu, UINT& position, HMENU& submenu)
{
    // A failed count is -1, so the loop does not run and the result is false.
    const int menus = GetMenuItemCount(bar);
    for (int m = 0; m < menus; ++m) {
        HMENU candidate = GetSubMenu(bar, m);
        if (candidate == nullptr)
            continue;
        const int items = GetMenuItemCount(candidate);
        for (int item = 0; item < items; ++item) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            info.fMask = MIIM_ID | MIIM_SUBMENU;
            // The output parameters are written only on a match; on false they keep the caller's
            // values.
            if (GetMenuItemInfoW(candidate, static_cast<UINT>(item), TRUE, &info) && info.hSubMenu != nullptr &&
                info.wID == static_cast<UINT>(CommandId(command))) {
                menu = candidate;
                position = static_cast<UINT>(item);
                submenu = info.hSubMenu;
                return true;
            }
        }
    }
    return false;
}

HMENU MakeContextMenu(std::span<const Command> unavailable)
{
    std::vector<const CommandSpec*> context;
    for (const CommandSpec& spec : WindowCommandTable()) {
        // A place of 0 or less keeps a command out of the context menu.
        if (spec.contextPlace > 0)
            context.push_back(&spec);
    }
    // The sort is not stable: commands sharing a place would come in no fixed order.
    std::ranges::sort(context, {}, &CommandSpec::contextPlace);
    HMENU menu = CreatePopupMenu();
    for (const CommandSpec* spec : context)
        Append(menu, *spec, unavailable);
    return menu;
}

} // namespace lightning::win32
