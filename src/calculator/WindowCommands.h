#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace lightning {

// Everything the window offers beyond its two buttons, the same for every
// window the calculator has. Each is one command, shown in the menu bar
// and, where it says so, in the window's context menu.
enum class Command {
    Open,
    OpenRecent,
    Save,
    SaveAs,
    ExportReport,
    PrintReport,
    Quit,
    CopyResults,
    AssessmentDetails,
    KeyboardShortcuts,
    About,
};

enum class Menu { File, Edit, Help };

// A command the platform may give keys of its own (Qt's standard keys,
// which differ between desktops); None for one that only has `keys`.
enum class StandardKey { None, Open, Save, SaveAs, Print, Quit, HelpContents };

struct MenuSpec {
    Menu menu;
    std::string_view title; // with its mnemonic: "&File"
};

struct CommandSpec {
    Command command;
    Menu menu;
    std::string_view text; // with its mnemonic: "Save &As…"
    // The platform's own key for the command where it has one; else, or
    // where the platform gives none, `keys` ("Ctrl+Shift+C", "" for none).
    StandardKey standardKey;
    std::string_view keys;
    int contextPlace; // its place in the context menu, from 1; 0: not there
    bool separatorBefore;
    bool submenu; // Open Recent: a menu of its own, filled when it opens
};

// The menus in the order the menu bar shows them.
std::span<const MenuSpec> WindowMenuTable();
// The commands in the order their menus show them.
std::span<const CommandSpec> WindowCommandTable();
const CommandSpec& CommandRow(Command command);

// The menus as a paragraph for the program's --help, from the table:
// "File: Open… (Ctrl+O), Open Recent, ...; Edit: ...", wrapped at `width`
// columns.
std::string MenusHelpText(std::size_t width);

} // namespace lightning
