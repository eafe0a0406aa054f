#pragma once

#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include <QKeySequence>
#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace lightning {

// Everything the window offers beyond its two buttons. Each is one action,
// shown in the menu bar and, where it says so, in the window's context menu.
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
    QKeySequence::StandardKey standardKey;
    std::string_view keys;
    int contextPlace; // its place in the context menu, from 1; 0: not there
    bool separatorBefore;
    bool submenu; // Open Recent: a menu of its own, filled when it opens
};

std::span<const MenuSpec> WindowMenuTable();
std::span<const CommandSpec> WindowCommandTable();
const CommandSpec& CommandRow(Command command);

// The menus as a paragraph for the program's --help, from the table:
// "File: Open… (Ctrl+O), Open Recent, ...; Edit: ...", wrapped at `width`
// columns. Needs no application object.
std::string MenusHelpText(std::size_t width);

// The keys a command answers to on this platform.
QList<QKeySequence> CommandKeys(const CommandSpec& spec);

// The window's commands made into actions from the table, in a menu bar.
// Each action answers its keys anywhere in the window; those with a place
// in the context menu are also the window's own actions, in that order,
// which its context menu lists.
class WindowMenus {
public:
    using Handlers = std::map<Command, std::function<void()>>;

    // `window` holds the menu bar; `handlers` says what each command does.
    // Open Recent gets `fillRecent`, which fills its menu each time it opens.
    WindowMenus(QWidget* window, const Handlers& handlers, std::function<void(QMenu*)> fillRecent);

    QMenuBar* menuBar() const { return menuBar_; }
    QAction* action(Command command) const;
    QMenu* menu(Menu menu) const;
    QMenu* recentMenu() const { return recent_; }
    // Every action with keys: the window lets these pass before an edit
    // takes the same keys for its editing.
    const QList<QAction*>& actions() const { return actions_; }

private:
    QMenuBar* menuBar_ = nullptr;
    QMenu* recent_ = nullptr;
    std::map<Command, QAction*> byCommand_;
    std::map<Menu, QMenu*> menus_;
    QList<QAction*> actions_;
};

} // namespace lightning
