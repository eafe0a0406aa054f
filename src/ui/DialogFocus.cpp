#include "ui/DialogFocus.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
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

} // namespace

DialogFocus::DialogFocus(QWidget* window) : window_(window), focus_(QApplication::focusWidget())
{
}

DialogFocus::~DialogFocus()
{
    if (window_ == nullptr || !window_->isVisible())
        return;
    window_->activateWindow();
    if (focus_ != nullptr && focus_->window() == window_)
        focus_->setFocus(Qt::ActiveWindowFocusReason);
    FocusRetold::Arrange(window_);
}

} // namespace lightning
