/*
 * Shows a delayed tool-tip label for the registered control under the pointer. The event filter
 * sits on the whole application: pointer events of the window lead to pointerAt, while keys,
 * clicks and leaving the window lead to cancel. pointerAt records the control and starts
 * showTimer_, whose timeout runs showHint; that places the label and starts hideTimer_. control_
 * ties the steps together: it stays set when the hide timer runs out, so a hint comes back only
 * after the pointer reaches another control or cancel has cleared the field.
 */
#include "ui/HintController.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

namespace lightning {

HintController::HintController(QWidget* window, const QString& windowHint, HintTiming timing)
    : QObject(window), window_(window), windowHint_(windowHint), timing_(timing),
      popup_(new QLabel(window, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput))
{
    popup_->setObjectName(QStringLiteral("HintWindow"));
    // Showing the pop-up must not take activation from the window: the WindowDeactivate that
    // followed would cancel the hint at once.
    popup_->setAttribute(Qt::WA_ShowWithoutActivating);
    popup_->setAttribute(Qt::WA_TransparentForMouseEvents);
    popup_->setFocusPolicy(Qt::NoFocus);
    popup_->setTextFormat(Qt::PlainText);
    popup_->setFrameStyle(QFrame::Box | QFrame::Plain);
    popup_->setMargin(2);
    popup_->setAutoFillBackground(true);
    QPalette palette = popup_->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    popup_->setPalette(palette);

    showTimer_.setSingleShot(true);
    hideTimer_.setSingleShot(true);
    connect(&showTimer_, &QTimer::timeout, this, &HintController::showHint);
    connect(&hideTimer_, &QTimer::timeout, popup_, &QWidget::hide);

    hints_.insert(window, windowHint);
    qApp->installEventFilter(this);
}

void HintController::addControl(QWidget* control, const QString& hint)
{
    hints_.insert(control, hint);
}

QWidget* HintController::controlOf(QWidget* widget) const
{
    // The climb ends at the window even if the window has parents of its own; a null widget or one
    // outside the window also yields the window.
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (hints_.contains(w))
            return w;
        if (w == window_)
            break;
    }
    return window_;
}

QString HintController::hintFor(QWidget* widget) const
{
    const QString own = hints_.value(controlOf(widget));
    return own.isEmpty() ? windowHint_ : own;
}

bool HintController::eventFilter(QObject* watched, QEvent* event)
{
    if (window_ == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        cancel();
        break;
    case QEvent::MouseMove:
        // Moves reach the top-level window whatever the widgets under the
        // pointer track, so they are taken there; a move over the pop-up
        // counts for the place of the window beneath it.
        if (watched == window_->windowHandle() || watched == popup_->windowHandle()) {
            const auto* move = static_cast<QMouseEvent*>(event);
            const QPoint global = move->globalPosition().toPoint();
            if (move->buttons() == Qt::NoButton)
                pointerAt(window_->mapFromGlobal(global), global);
        }
        break;
    case QEvent::Enter:
        if (watched == window_->windowHandle()) {
            const auto* enter = static_cast<QEnterEvent*>(event);
            pointerAt(enter->position().toPoint(), enter->globalPosition().toPoint());
        }
        break;
    case QEvent::Leave:
        // The pointer may pass over the pop-up itself, which is one of the
        // program's windows too.
        if (watched == window_->windowHandle() && !window_->frameGeometry().contains(QCursor::pos()) &&
            !popup_->geometry().contains(QCursor::pos()))
            cancel();
        break;
    case QEvent::WindowDeactivate:
        if (watched == window_)
            cancel();
        break;
    default:
        break;
    }
    // Nothing is consumed: the filter sees the events of the whole application, and they must
    // still reach their receivers.
    return false;
}

void HintController::pointerAt(const QPoint& windowPos, const QPoint& globalPos)
{
    QWidget* under = window_->childAt(windowPos);
    QWidget* control = controlOf(under != nullptr ? under : window_.data());
    globalPos_ = globalPos;
    // Moves within one control leave the timer alone, so the delay counts from entering the
    // control, not from the last move.
    if (control == control_)
        return;
    control_ = control;
    if (popup_->isVisible()) {
        showTimer_.start(timing_.reshowDelayMs);
    } else {
        showTimer_.start(timing_.showDelayMs);
    }
}

void HintController::showHint()
{
    // control_ is a QPointer, so a control deleted during the delay reads as null here.
    if (control_ == nullptr || QApplication::activeWindow() == nullptr)
        return;
    popup_->setFont(window_->font());
    popup_->setText(hintFor(control_));
    popup_->adjustSize();
    // Just below the pointer, kept on the screen.
    QPoint place = globalPos_ + QPoint(0, 20);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos_)) {
        const QRect area = screen->availableGeometry();
        // std::clamp needs its upper bound not below the lower one, which std::max ensures for a
        // pop-up wider than the screen. On an area from 0 to 1919, a pop-up 200 wide with the
        // pointer at 1850 moves to 1719.
        place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() - popup_->width())));
        // With the area's bottom at 1079, the pointer at 1070 and a height of 20, 1090 + 20 passes
        // the bottom, so the pop-up goes above the pointer, to 1046.
        if (place.y() + popup_->height() > area.bottom())
            place.setY(globalPos_.y() - popup_->height() - 4);
    }
    popup_->move(place);
    popup_->show();
    popup_->raise();
    hideTimer_.start(timing_.hideDelayMs);
}

void HintController::cancel()
{

    showTimer_.stop();
    hideTimer_.stop();
    popup_->hide();
    control_ = nullptr;
}

} // namespace lightning
