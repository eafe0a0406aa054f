/*
 * Holds the window's menus and commands as two constant tables and answers from them. The
 * accessors hand out views of the tables or a single row, and the help paragraph is built by
 * matching each command's menu against the menu rows. Row order matters: callers receive the rows,
 * and the help text lists them, in the order written here.
 */
#include "calculator/WindowCommands.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lightning {

namespace {

using Key = StandardKey;

constexpr std::array Menus = {
    MenuSpec{Menu::File, "&File"},
    MenuSpec{Menu::Edit, "&Edit"},
    MenuSpec{Menu::Help, "&Help"},
};

// In the order the menus show them.
constexpr std::array Commands = {
    CommandSpec{Command::Open, Menu::File, "&Open…", Key::Open, "Ctrl+O", 1, false, false},
    CommandSpec{Command::OpenRecent, Menu::File, "Open &Recent", Key::None, "", 0, false, true},
    CommandSpec{Command::Save, Menu::File, "&Save", Key::Save, "Ctrl+S", 2, true, false},
    CommandSpec{Command::SaveAs, Menu::File, "Save &As…", Key::SaveAs, "Ctrl+Shift+S", 3, false, false},
    CommandSpec{Command::ExportReport, Menu::File, "&Export Report…", Key::None, "Ctrl+E", 6, true, false},
    CommandSpec{Command::PrintReport, Menu::File, "&Print Report…", Key::Print, "Ctrl+P", 7, false, false},
    CommandSpec{Command::Quit, Menu::File, "&Quit", Key::Quit, "Ctrl+Q", 0, true, false},
    CommandSpec{Command::CopyResults, Menu::Edit, "&Copy Results", Key::None, "Ctrl+Shift+C", 5, false, false},
    CommandSpec{Command::AssessmentDetails, Menu::Edit, "Assessment &Details…", Key::None, "Ctrl+Shift+D", 4,
                false, false},
    CommandSpec{Command::KeyboardShortcuts, Menu::Help, "&Keyboard Shortcuts", Key::HelpContents, "F1", 0, false,
                false},
    CommandSpec{Command::About, Menu::Help, "&About", Key::None, "", 0, true, false},
};

} // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const MenuSpec> WindowMenuTable()
{
    return Menus;
}

std::span<const CommandSpec> WindowCommandTable()
{
    return Commands;
}

const CommandSpec& CommandRow(Command command)
{
    for (const CommandSpec& spec : Commands) {
        if (spec.command == command)
            return spec;
    }
    return Commands.front(); // every command has its row; never reached
}

std::string MenusHelpText(std::size_t width)
{
    const auto plain = [](std::string_view text) {
        std::string shown;
        for (const char c : text) {
            if (c != '&')
                shown += c;
        }
        return shown;
    };
    std::vector<std::string> words;
    for (const MenuSpec& menu : Menus) {
        std::vector<const CommandSpec*> items;
        for (const CommandSpec& spec : Commands) {
            if (spec.menu == menu.menu)
                items.push_back(&spec);
        }
        words.push_back(plain(menu.title) + ":");
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::string item = plain(items[i]->text);
            if (!items[i]->keys.empty())
                item += " (" + std::string(items[i]->keys) + ")";
            // A comma follows an item with another after it in its menu, a semicolon a menu's last
            // item and a full stop the last item of the last menu. The test compares addresses, so
            // `menu` has to stay a reference into Menus; a copy would never match.
            item += i + 1 < items.size() ? "," : (&menu != &Menus.back() ? ";" : ".");
            // An item's words stay together: "Save As… (Ctrl+Shift+S)," is
            // never cut.
            words.push_back(std::move(item));
        }
    }
    std::string text;
    std::size_t column = 0;
    for (const std::string& word : words) {
        // Columns are characters: "…" is three bytes and one column.
        const auto length = static_cast<std::size_t>(
            std::ranges::count_if(word, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
        // The 1 is the space before the word. At width 20, "File:" fills 5 columns and "Open…
        // (Ctrl+O)," needs 15, so 5 + 1 + 15 = 21 starts a new line. A word longer than the width
        // gets a line to itself, since nothing breaks at column 0.
        if (column > 0 && column + 1 + length > width) {
            text += '\n';
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += length;
    }
    return text + '\n';
}

} // namespace lightning
