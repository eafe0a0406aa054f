#include "ui/Accessibility.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>

#include "ui/AutoCompleteComboBox.h"
#include "ui/MainWindow.h"
#include "ui/StatusBar.h"

namespace lightning {

namespace {

// A list: named by its hint, its value the text in its field; its children
// the drop-down list and the field, as Qt's own combo box has them.
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    // Name and description both come from the accessible name, so the current text is told as the
    // value alone.
    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name:
        case QAccessible::Description:
            return widget()->accessibleName();
        case QAccessible::Value:
            // lineEdit() is null for a list that is not editable, so isEditable() is asked first,
            // here and in the methods below.
            return list()->isEditable() ? list()->lineEdit()->text() : list()->currentText();
        default:
            return QAccessibleWidget::text(t);
        }
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = list()->isEditable();
        state.expandable = true;
        // The same test that doAction() toggles on, so the state told and the effect of the action
        // agree. Expanded and collapsed are kept exact opposites.
        state.expanded = list()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    // childCount(), child() and indexOfChild() must agree on one numbering: 0 is the drop-down
    // view, and 1 is the field, which exists only while the list is editable.
    int childCount() const override { return list()->isEditable() ? 2 : 1; }

    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->isEditable())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // Compared by the object behind the interface, which identifies the child whichever
        // interface pointer is passed in.
        if (child->object() == list()->view())
            return 0;
        if (list()->isEditable() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    // Both names do the same: they open a closed list and close an open one. Other actions go to
    // Qt's own handling.
    void doAction(const QString& action) override
    {
        if (action == showMenuAction() || action == pressAction()) {
            if (list()->view()->isVisible())
                list()->hidePopup();
            else
                list()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

private:
    // The constructor takes nothing but a QComboBox, which makes the unchecked cast valid.
    QComboBox* list() const { return static_cast<QComboBox*>(widget()); }
};

// A scroll area: its viewport, then the scroll bars and the corner widget
// that show, as Qt's own has them. Qt's own takes the index a client sends
// to its list of children unchecked, and the AT-SPI bridge sends it on as
// the client gave it. A screen reader that counted the children while a
// scroll bar showed, and asks for them after a resize hid it, would have
// the window read past the list's end. Every index is checked here.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    bool isValid() const override
    {
        return QAccessibleWidget::isValid() && area() != nullptr && area()->viewport() != nullptr;
    }

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child == nullptr)
            return -1;
        return static_cast<int>(children().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (area() == nullptr || !area()->isVisible())
            return nullptr;
        for (QWidget* part : children()) {
            const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
            if (onScreen.contains(x, y))
                return QAccessible::queryAccessibleInterface(part);
        }
        return nullptr;
    }

private:
    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    // Asked afresh each time: a resize shows or hides the scroll bars
    // between one question and the next.
    QWidgetList children() const
    {
        QWidgetList list;
        if (area() == nullptr)
            return list;
        if (QWidget* viewport = area()->viewport())
            list.append(viewport);
        // Each scroll bar is told as the container that holds it.
        for (QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()})
            if (bar != nullptr && bar->isVisible() && bar->parentWidget() != nullptr)
                list.append(bar->parentWidget());
        if (QWidget* corner = area()->cornerWidget(); corner != nullptr && corner->isVisible())
            list.append(corner);
        return list;
    }
};

// A widget under a role of our choosing, named by its accessible name or,
// for a label, by its text.
class RoleAccessible : public QAccessibleWidget {
public:
    RoleAccessible(QWidget* widget, QAccessible::Role role) : QAccessibleWidget(widget, role) {}

    QString text(QAccessible::Text t) const override
    {
        // Only a label without an accessible name is named by its text. The announcer's name, set
        // by announce(), comes through the base class.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            if (const auto* label = qobject_cast<const QLabel*>(widget()))
                return label->text();
        return QAccessibleWidget::text(t);
    }
};

// A command in a menu, as Qt's own menu item is, but with its keys told in
// the form a Linux screen reader reads as a shortcut: the AT-SPI key
// binding "mnemonic;path;accelerator" with the accelerator written as GTK
// writes one ("<Control><Shift>s"). Qt gives the bare "Ctrl+Shift+S",
// which Orca takes for the path and never says.
class MenuCommandAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    explicit MenuCommandAccessible(QAction* action) : action_(action) {}

    // The action may be destroyed while this interface still exists; the pointer is null then. An
    // action that sits in no menu is invalid too, having neither a parent nor a place on the
    // screen. Methods that read the action without a test of their own rely on this having been
    // asked.
    bool isValid() const override { return action_ != nullptr && owner() != nullptr; }
    QObject* object() const override { return action_; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(owner()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    void setText(QAccessible::Text, const QString&) override {}
    QAccessible::Role role() const override { return QAccessible::MenuItem; }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            // "Save &As…" is "Save As…"; "R&&D" is "R&D".
            QString name;
            const QString text = action_->text();
            // Each "&" gives way to the character after it, which is taken as it is, so the second
            // of "&&" is not read as a mark again. One at the very end has nothing after it and
            // stays.
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (text[i] == u'&' && i + 1 < text.size())
                    ++i;
                name += text[i];
            }
            return name;
        }
        case QAccessible::Accelerator:
            return action_->shortcut().toString();
        default:
            return {};
        }
    }

    QRect rect() const override
    {
        QMenu* menu = owner();
        if (menu == nullptr)
            return {};
        // actionGeometry() is relative to the menu, while a screen reader needs screen
        // coordinates, so the rectangle is moved by the menu's origin on the screen.
        return menu->actionGeometry(action_).translated(menu->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        QMenu* menu = owner();
        // An item counts as invisible while its menu is closed, even if the action itself is
        // visible.
        state.invisible = menu == nullptr || !menu->isVisible() || !action_->isVisible();
        // Keyboard focus inside a menu shows as its active action, so the highlighted item is told
        // as the focused one.
        state.focused = menu != nullptr && menu->activeAction() == action_;
        state.disabled = !action_->isEnabled();
        return state;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt asks here for the action part instead of casting. The cast must come before the
        // conversion to void*, because the second base class lies at another address than the
        // object's start.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && action_->isEnabled())
            action_->trigger();
    }
    QStringList keyBindingsForAction(const QString& name) const override
    {
        // The index [0] below needs at least one key combination, hence the test for an empty
        // shortcut.
        if (name != pressAction() || action_->shortcut().isEmpty())
            return {};
        // The two empty strings stand for mnemonic and path and keep the accelerator in third
        // place. Of a shortcut of several combinations the first is told.
        return {QString(), QString(), GtkAccelerator(action_->shortcut()[0])};
    }

private:
    // "<Control><Shift>s" for Ctrl+Shift+S, "F1" for F1.
    static QString GtkAccelerator(QKeyCombination keys)
    {
        QString text;
        const Qt::KeyboardModifiers modifiers = keys.keyboardModifiers();
        if (modifiers & Qt::ControlModifier)
            text += QStringLiteral("<Control>");
        if (modifiers & Qt::ShiftModifier)
            text += QStringLiteral("<Shift>");
        if (modifiers & Qt::AltModifier)
            text += QStringLiteral("<Alt>");
        const Qt::Key key = keys.key();
        // Qt's letter keys are consecutive, so the distance from Key_A gives the small letter:
        // Key_S is 18 further, and 18 after "a" is "s". Other keys take Qt's portable name, such
        // as "F1".
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return text + QChar(u'a' + (key - Qt::Key_A));
        return text + QKeySequence(key).toString(QKeySequence::PortableText);
    }

    // The menu showing the command now, or else the first that holds it.
    QMenu* owner() const
    {
        if (action_ == nullptr)
            return nullptr;
        QMenu* first = nullptr;
        // An action can be held by several objects, and not all of them need be menus. An open
        // menu wins, so that place and state match what is on the screen; null means that no menu
        // holds the action.
        for (QObject* holder : action_->associatedObjects()) {
            auto* menu = qobject_cast<QMenu*>(holder);
            if (menu == nullptr)
                continue;
            if (menu->isVisible())
                return menu;
            if (first == nullptr)
                first = menu;
        }
        return first;
    }

    // Does not own the action, and turns null when it is destroyed.
    QPointer<QAction> action_;
};

QAccessibleInterface* CreateAccessible(const QString& className, QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (action->property(MenuCommandProperty).toBool())
            return new MenuCommandAccessible(action);
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr)
        return nullptr;
    if (qobject_cast<MainWindow*>(widget) != nullptr)
        return new RoleAccessible(widget, QAccessible::Window);
    if (qobject_cast<StatusBar*>(widget) != nullptr)
        return new RoleAccessible(widget, QAccessible::StatusBar);
    if (qobject_cast<Announcer*>(widget) != nullptr)
        return new RoleAccessible(widget, QAccessible::Notification);
    if (auto* list = qobject_cast<AutoCompleteComboBox*>(widget))
        return new ListAccessible(list);
    if (widget->objectName() == u"HintWindow")
        return new RoleAccessible(widget, QAccessible::ToolTip);
    // Qt asks for each class of an object's in turn, most derived first:
    // these two are where it would give its own scroll area, after every
    // more special kind (a text edit, an item view) has had its own. A
    // header view of the file dialogs' lists comes this far too.
    if (className == u"QScrollArea" || className == u"QAbstractScrollArea")
        if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
            return new ScrollAreaAccessible(area);
    return nullptr;
}

} // namespace

void InstallAccessibleInterfaces()
{
    // A local static is initialised once, so the lambda runs on the first call and later calls
    // pass over it.
    static const bool installed = [] {
        QAccessible::installFactory(CreateAccessible);
        return true;
    }();
    (void)installed;
}

Announcer::Announcer(QWidget* statusBar) : QWidget(statusBar)
{
    setObjectName(QStringLiteral("Announcer"));
    // With no focus, no mouse events and no size, the widget cannot get in the way of the status
    // bar it sits in.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, 0, 0);
}

void Announcer::announce(const QString& text)
{
    text_ = text;
    // Set before the event is sent, as a screen reader that receives the event asks for the name.
    // The event goes out even if the text is the same as last time, so a repeated message is sent
    // again.
    setAccessibleName(text);
    // Shown again, as a new notification would be: that is what a screen
    // reader presents. Nothing is drawn, as the widget has no size.
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace lightning
