#include "ui/DialogFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace lightning {

namespace {

// Tells a screen reader once more where the focus is, once `window` is
// active again after a dialog. The window is a frame to a screen reader,
// and Orca presents a frame that becomes active as the place the user is
// in: when the field's focus reaches it before the frame's activation, the
// frame is the last thing said and a blind user hears only the window's
// name. Told after everything the activation sends, the focus is the last
// thing said. One per window; it deletes itself once it has told.
class FocusRetold : public QObject {
public:
    static void Arrange(QWidget* window)
    {
        if (!QAccessible::isActive())
            return;
        delete window->findChild<QObject*>(Name(), Qt::FindDirectChildrenOnly);
        auto* retold = new FocusRetold(window);
        if (window->isActiveWindow())
            retold->tellLater();
        else
            window->installEventFilter(retold);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::WindowActivate) {
            watched->removeEventFilter(this);
            tellLater();
        }
        return false;
    }

private:
    explicit FocusRetold(QWidget* window) : QObject(window) { setObjectName(Name()); }

    static QString Name() { return QStringLiteral("FocusRetold"); }

    QWidget* window() const { return static_cast<QWidget*>(parent()); }

    // Queued: the activation gives the focus back and reports it after
    // the window's own events; this comes after both.
    void tellLater()
    {
        QTimer::singleShot(0, this, [this] {
            QWidget* focus = window()->focusWidget();
            if (focus != nullptr && window()->isActiveWindow() && QAccessible::isActive()) {
                QAccessibleEvent told(focus, QAccessible::Focus);
                QAccessible::updateAccessibility(&told);
            }
            deleteLater();
        });
    }
};

// The window active again, with the focus on `focus` if it is still in it.
void GiveBack(QWidget* window, QWidget* focus)
{
    if (window == nullptr || !window->isVisible())
        return;
    window->activateWindow();
    if (focus != nullptr && focus->window() == window)
        focus->setFocus(Qt::ActiveWindowFocusReason);
    FocusRetold::Arrange(window);
}

// Gives the window back each time a dialog left open beside it closes.
class GivenBackOnClose : public QObject {
public:
    GivenBackOnClose(QWidget* dialog, QWidget* window) : QObject(dialog), window_(window)
    {
        setObjectName(Name());
        dialog->installEventFilter(this);
    }

    static QString Name() { return QStringLiteral("GivenBackOnClose"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && window_ != nullptr) {
            // Where the focus was when the dialog came is where it goes back.
            if (event->type() == QEvent::Show)
                focus_ = window_->focusWidget();
            else if (event->type() == QEvent::Hide && !event->spontaneous())
                GiveBack(window_, focus_);
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

} // namespace

DialogFocus::DialogFocus(QWidget* window) : window_(window), focus_(QApplication::focusWidget())
{
}

DialogFocus::~DialogFocus()
{
    GiveBack(window_, focus_);
}

void DialogFocus::OnEveryClose(QWidget* dialog, QWidget* window)
{
    if (dialog->findChild<QObject*>(GivenBackOnClose::Name(), Qt::FindDirectChildrenOnly) == nullptr)
        new GivenBackOnClose(dialog, window);
}

} // namespace lightning
