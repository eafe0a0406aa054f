#include "ui/WindowMenus.h"

#include <algorithm>
#include <array>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

#include "ui/Accessibility.h"

namespace lightning {

namespace {

using Key = QKeySequence::StandardKey;

constexpr std::array Menus = {
    MenuSpec{Menu::File, "&File"},
    MenuSpec{Menu::Edit, "&Edit"},
    MenuSpec{Menu::Help, "&Help"},
};

// In the order the menus show them.
constexpr std::array Commands = {
    CommandSpec{Command::Open, Menu::File, "&Open…", Key::Open, "Ctrl+O", 1, false, false},
    CommandSpec{Command::OpenRecent, Menu::File, "Open &Recent", Key::UnknownKey, "", 0, false, true},
    CommandSpec{Command::Save, Menu::File, "&Save", Key::Save, "Ctrl+S", 2, true, false},
    CommandSpec{Command::SaveAs, Menu::File, "Save &As…", Key::SaveAs, "Ctrl+Shift+S", 3, false, false},
    CommandSpec{Command::ExportReport, Menu::File, "&Export Report…", Key::UnknownKey, "Ctrl+E", 6, true, false},
    CommandSpec{Command::PrintReport, Menu::File, "&Print Report…", Key::Print, "Ctrl+P", 7, false, false},
    CommandSpec{Command::Quit, Menu::File, "&Quit", Key::Quit, "Ctrl+Q", 0, true, false},
    CommandSpec{Command::CopyResults, Menu::Edit, "&Copy Results", Key::UnknownKey, "Ctrl+Shift+C", 5, false, false},
    CommandSpec{Command::AssessmentDetails, Menu::Edit, "Assessment &Details…", Key::UnknownKey, "Ctrl+Shift+D", 4,
                false, false},
    CommandSpec{Command::KeyboardShortcuts, Menu::Help, "&Keyboard Shortcuts", Key::HelpContents, "F1", 0, false,
                false},
    CommandSpec{Command::About, Menu::Help, "&About", Key::UnknownKey, "", 0, true, false},
};

QString Q(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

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

QList<QKeySequence> CommandKeys(const CommandSpec& spec)
{
    if (spec.standardKey != Key::UnknownKey) {
        QList<QKeySequence> keys = QKeySequence::keyBindings(spec.standardKey);
        if (!keys.isEmpty())
            return keys;
    }
    if (spec.keys.empty())
        return {};
    return {QKeySequence(Q(spec.keys), QKeySequence::PortableText)};
}

WindowMenus::WindowMenus(QWidget* window, const Handlers& handlers, std::function<void(QMenu*)> fillRecent)
{
    menuBar_ = new QMenuBar(window);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    for (const MenuSpec& spec : Menus) {
        QMenu* menu = menuBar_->addMenu(Q(spec.title));
        menus_[spec.menu] = menu;
    }
    for (const CommandSpec& spec : Commands) {
        QMenu* menu = menus_.at(spec.menu);
        if (spec.separatorBefore)
            menu->addSeparator();
        if (spec.submenu) {
            recent_ = menu->addMenu(Q(spec.text));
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
    for (const CommandSpec& spec : Commands) {
        if (spec.contextPlace > 0)
            context.push_back(&spec);
    }
    std::ranges::sort(context, {}, &CommandSpec::contextPlace);
    for (const CommandSpec* spec : context)
        window->addAction(byCommand_.at(spec->command));
}

QAction* WindowMenus::action(Command command) const
{
    const auto found = byCommand_.find(command);
    return found == byCommand_.end() ? nullptr : found->second;
}

QMenu* WindowMenus::menu(Menu menu) const
{
    return menus_.at(menu);
}

} // namespace lightning
