#include "ui/LabeledEdit.h"

#include <QEvent>
#include <QFocusEvent>

namespace lightning {

LabeledEdit::LabeledEdit(const QString& caption, LabelPosition position, int spacing, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(caption, parent)), position_(position), spacing_(spacing)
{
    label_->setBuddy(this);
    label_->adjustSize();
    label_->installEventFilter(this);
    placeLabel();
}

QPoint LabeledEdit::LabelPlace(const QRect& edit, QSize labelSize, LabelPosition position, int spacing)
{
    switch (position) {
    case LabelPosition::Left:
        // The vertical offset can be negative for a tall label: integer
        // division in C++ rounds towards zero, as the placing rule asks.
        return {edit.left() - labelSize.width() - spacing,
                edit.top() + (edit.height() - labelSize.height()) / 2};
    case LabelPosition::Above:
    case LabelPosition::None:
        break;
    }
    return {edit.left(), edit.top() - labelSize.height() - spacing};
}

void LabeledEdit::placeLabel()
{
    label_->move(LabelPlace(geometry(), label_->size(), position_, spacing_));
}

bool LabeledEdit::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        placeLabel();
        break;
    case QEvent::Show:
        label_->show();
        break;
    case QEvent::Hide:
        label_->hide();
        break;
    case QEvent::ParentChange:
        label_->setParent(parentWidget());
        label_->setVisible(isVisibleTo(parentWidget()));
        placeLabel();
        break;
    default:
        break;
    }
    return QLineEdit::event(event);
}

bool LabeledEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::Resize)
        placeLabel();
    return QLineEdit::eventFilter(watched, event);
}

void LabeledEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // The whole text is selected when the focus comes from the keyboard or
    // from the program, not from a click, and not when the window merely
    // becomes active again (after the error dialog, for instance).
    switch (event->reason()) {
    case Qt::MouseFocusReason:
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        break;
    default:
        selectAll();
        break;
    }
}

} // namespace lightning
