/*
 * Stacks radio buttons in a frame and keeps one tab stop among them. Each button's toggled signal
 * runs updateTabStop(), so a click, an arrow key and setItemIndex() all move the stop.
 */
#include "ui/RadioGroup.h"

namespace lightning {

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, const Place& firstItem, QWidget* parent)
    : QGroupBox(caption, parent)
{
    setFocusPolicy(Qt::NoFocus);
    // With a first top of 20 and a height of 17, the items start at 20, 37 and 54.
    int top = firstItem.top;
    for (const QString& text : items) {
        auto* item = new QRadioButton(text, this);
        item->setGeometry(firstItem.left, top, firstItem.width, firstItem.height);
        item->setAutoExclusive(true);
        connect(item, &QRadioButton::toggled, this, &RadioGroup::updateTabStop);
        items_.push_back(item);
        top += firstItem.height;
    }
    // Nothing has been toggled yet, so the first item is made the stop here.
    updateTabStop();
}

int RadioGroup::itemIndex() const
{
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->isChecked())
            return static_cast<int>(i);
    }
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    if (index >= 0 && index < count()) {
        item(index)->setChecked(true);
    } else {
        for (QRadioButton* button : items_) {
            // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is
            // lifted meanwhile.
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
}

QRadioButton* RadioGroup::tabStop() const
{
    const int chosen = itemIndex();
    return items_.empty() ? nullptr : item(chosen >= 0 ? chosen : 0);
}

void RadioGroup::updateTabStop()
{
    QRadioButton* stop = tabStop();
    for (QRadioButton* button : items_)
        button->setFocusPolicy(button == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

} // namespace lightning
