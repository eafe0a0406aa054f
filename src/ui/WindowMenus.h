#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include <QKeySequence>
#include <QList>

#include "calculator/WindowCommands.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QWidget;

namespace lightning {

// The keys a command answers to on this platform: Qt's standard key for
// the command where it has one, else the table's keys.
QList<QKeySequence> CommandKeys(const CommandSpec& spec);

// Adds Open Recent's item for `path` (bytes, as the list keeps them) at
// `place` to `menu`: its number and its name shortened and made visible,
// as both windows show it, and the whole name, made visible, as its tip.
QAction* AddRecentItem(QMenu* menu, std::size_t place, const std::string& path);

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
