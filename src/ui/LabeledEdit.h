#pragma once

#include <QLabel>
#include <QLineEdit>

#include "calculator/ControlTable.h"

namespace lightning {

// A one-line edit with a caption label of its own. The label shares the
// edit's parent, shows and hides with it, and keeps its place beside the
// edit: above it (left edges aligned, bottom edge `spacing` pixels above) or
// left of it (right edge `spacing` pixels left, centred vertically with the
// remainder rounded towards zero).
class LabeledEdit : public QLineEdit {
    Q_OBJECT

public:
    LabeledEdit(const QString& caption, LabelPosition position, int spacing, QWidget* parent);

    QLabel* editLabel() const { return label_; }

    // Where the label goes for an edit at `edit` and a label of `labelSize`.
    static QPoint LabelPlace(const QRect& edit, QSize labelSize, LabelPosition position, int spacing);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void placeLabel();

    QLabel* label_;
    LabelPosition position_;
    int spacing_;
};

} // namespace lightning
