#pragma once

#include <vector>

#include <QGroupBox>
#include <QRadioButton>

#include "calculator/ControlTable.h"

namespace lightning {

// A framed group of radio items, one above the other, exactly one chosen.
// The group is no tab stop; its chosen item is, and the others are reached
// by clicking or by the arrow keys.
class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, const Place& firstItem, QWidget* parent);

    int itemIndex() const;
    void setItemIndex(int index);
    QRadioButton* item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
    int count() const { return static_cast<int>(items_.size()); }

    // The item that takes the focus by Tab: the chosen one, else the first.
    QRadioButton* tabStop() const;

private:
    void updateTabStop();

    std::vector<QRadioButton*> items_;
};

} // namespace lightning
