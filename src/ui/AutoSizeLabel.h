#pragma once

#include <QLabel>

namespace lightning {

// A caption that keeps its left edge and takes the size of its text, so a
// longer figure grows it to the right. A label given a name prefix is a
// figure: screen readers hear the prefix followed by the figure.
class AutoSizeLabel : public QLabel {
    Q_OBJECT

public:
    AutoSizeLabel(const QString& caption, const QString& namePrefix, QWidget* parent);

    // Changes nothing when the caption is the one shown.
    void setCaption(const QString& caption);

private:
    QString namePrefix_;
};

} // namespace lightning
