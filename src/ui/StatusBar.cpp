/*
 * Shows text panels side by side with a size grip in the corner. No layout manager is used:
 * resizeEvent() places the children by hand whenever the size changes.
 */
#include "ui/StatusBar.h"

#include <QPalette>
#include <QResizeEvent>

namespace lightning {

StatusBar::StatusBar(int firstPanelWidth, QWidget* parent)
    : QWidget(parent), grip_(new QSizeGrip(this)), firstPanelWidth_(firstPanelWidth)
{
    for (std::size_t i = 0; i < panels_.size(); ++i) {
        auto* panel = new QLabel(this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        panel->setIndent(2);
        // Text that looks like markup is shown as typed.
        panel->setTextFormat(Qt::PlainText);
        panels_[i] = panel;
    }
    // The grip was created before the panels, which would otherwise lie above it.
    grip_->raise();
}

void StatusBar::setPanelText(int index, const QString& text)
{
    QLabel* target = panel(index);
    if (target->text() != text)
        target->setText(text);
}

void StatusBar::setTextColour(const QColor& colour)
{
    // The first panel can answer for the rest, as the loop below gives them the same colour.
    if (textColour() == colour)
        return;
    for (QLabel* target : panels_) {
        QPalette palette = target->palette();
        palette.setColor(QPalette::WindowText, colour);
        target->setPalette(palette);
    }
}

QColor StatusBar::textColour() const
{
    return panels_[0]->palette().color(QPalette::WindowText);
}

void StatusBar::setSimpleText(const QString& text)
{
    simpleText_ = text;
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int w = event->size().width();
    const int h = event->size().height();
    // A thin gap above the panels keeps their frames off the content.
    constexpr int top = 2;
    panels_[0]->setGeometry(0, top, firstPanelWidth_, h - top);
    // At width 300 with a first panel of 120 this one gets 180; at width 100 it gets 0, not -20.
    panels_[1]->setGeometry(firstPanelWidth_, top, std::max(0, w - firstPanelWidth_), h - top);
    // The grip is never larger than the bar is high.
    const QSize grip = grip_->sizeHint().boundedTo(QSize(h, h));
    grip_->setGeometry(w - grip.width(), h - grip.height(), grip.width(), grip.height());
}

} // namespace lightning
