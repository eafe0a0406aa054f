#include "ui/WindowMenus.h"

#include <algorithm>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "calculator/ShownPath.h"
#include "ui/Accessibility.h"

namespace lightning {

namespace {

// Our own names of the standard keys as Qt's.
QKeySequence::StandardKey QtStandardKey(StandardKey key)
{
    switch (key) {
    case StandardKey::Open:
        return QKeySequence::Open;
    case StandardKey::Save:
        return QKeySequence::Save;
    case StandardKey::SaveAs:
        return QKeySequence::SaveAs;
    case StandardKey::Print:
        return QKeySequence::Print;
    case StandardKey::Quit:
        return QKeySequence::Quit;
    case StandardKey::HelpContents:
        return QKeySequence::HelpContents;
    case StandardKey::None:
        break;
    }
    return QKeySequence::UnknownKey;
}

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The longest name a tip shows, in lines of a width a tip can take: the
// list comes from a settings file, which may hold names of any length.
constexpr std::size_t TipColumns = 1024;
constexpr qsizetype TipLine = 80;

QString NameTip(const std::string& path)
{
    const QString name = Q(ShortenedPath(path, TipColumns));
    // Rich text, so that nothing in a name is taken for markup and its
    // lines break where they are told: a name has no blanks to break at.
    QString tip = QStringLiteral("<p style='white-space:pre'>");
    for (qsizetype start = 0; start < name.size();) {
        qsizetype end = std::min(start + TipLine, name.size());
        if (end < name.size() && name[end].isLowSurrogate())
            --end;
        if (start > 0)
            tip += QStringLiteral("<br>");
        tip += name.mid(start, end - start).toHtmlEscaped();
        start = end;
    }
    return tip + QStringLiteral("</p>");
}

} // namespace

QAction* AddRecentItem(QMenu* menu, std::size_t place, const std::string& path)
{
    QAction* item = menu->addAction(Q(RecentMenuText(place, path)));
    item->setToolTip(NameTip(path));
    return item;
}

QList<QKeySequence> CommandKeys(const CommandSpec& spec)
{
    if (spec.standardKey != StandardKey::None) {
        QList<QKeySequence> keys = QKeySequence::keyBindings(QtStandardKey(spec.standardKey));
        // Qt has no binding for some standard keys on some platforms, Quit on Windows for one; the
        // table's keys then serve.
        if (!keys.isEmpty())
            return keys;
    }
    if (spec.keys.empty())
        return {};
    // The text makes one sequence: a comma in it means keys pressed one after another, not
    // alternatives.
    return {QKeySequence(Q(spec.keys), QKeySequence::PortableText)};
}

WindowMenus::WindowMenus(QWidget* window, const Handlers& handlers, std::function<void(QMenu*)> fillRecent)
{
    menuBar_ = new QMenuBar(window);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    for (const MenuSpec& spec : WindowMenuTable()) {
        QMenu* menu = menuBar_->addMenu(Q(spec.title));
        menus_[spec.menu] = menu;
    }
    for (const CommandSpec& spec : WindowCommandTable()) {
        QMenu* menu = menus_.at(spec.menu);
        if (spec.separatorBefore)
            menu->addSeparator();
        if (spec.submenu) {
            recent_ = menu->addMenu(Q(spec.text));
            // Where an item's whole name shows when it was shortened.
            recent_->setToolTipsVisible(true);
            byCommand_[spec.command] = recent_->menuAction();
            // Filled as its menu opens, so that an empty list shows disabled.
            QObject::connect(menu, &QMenu::aboutToShow, recent_, [this, fillRecent] {
                if (fillRecent)
                    fillRecent(recent_);
            });
            continue;
        }
        auto* action = new QAction(Q(spec.text), window);
        action->setShortcuts(CommandKeys(spec));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setProperty(MenuCommandProperty, true);
        if (const auto handler = handlers.find(spec.command); handler != handlers.end())
            QObject::connect(action, &QAction::triggered, window, handler->second);
        menu->addAction(action);
        byCommand_[spec.command] = action;
        if (!action->shortcuts().isEmpty())
            actions_.append(action);
    }
    // The context menu lists the window's own actions; the rest answer
    // their keys through the menu bar.
    std::vector<const CommandSpec*> context;
    for (const CommandSpec& spec : WindowCommandTable()) {
        if (spec.contextPlace > 0)
            context.push_back(&spec);
    }
    std::ranges::sort(context, {}, &CommandSpec::contextPlace);
    for (const CommandSpec* spec : context)
        window->addAction(byCommand_.at(spec->command));
}

QAction* WindowMenus::action(Command command) const
{
    // A command the table lacks gives null here, whereas menu() throws for an unknown menu.
    const auto found = byCommand_.find(command);
    return found == byCommand_.end() ? nullptr : found->second;
}

QMenu* WindowMenus::menu(Menu menu) const
{
    return menus_.at(menu);
}

} // namespace lightning
