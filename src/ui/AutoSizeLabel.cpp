/*
 * Keeps a label's size and, where there is a prefix, its accessible name in step with its caption,
 * at construction and at each change.
 */
#include "ui/AutoSizeLabel.h"

namespace lightning {

AutoSizeLabel::AutoSizeLabel(const QString& caption, const QString& namePrefix, QWidget* parent)
    : QLabel(parent), namePrefix_(namePrefix)
{
    // Plain text, so that a caption with < or & in it shows as written.
    setTextFormat(Qt::PlainText);
    setText(caption);
    adjustSize();
    if (!namePrefix_.isEmpty())
        setAccessibleName(namePrefix_ + QLatin1Char(' ') + caption);
}

void AutoSizeLabel::setCaption(const QString& caption)
{
    if (text() == caption)
        return;
    setText(caption);
    adjustSize();
    if (!namePrefix_.isEmpty())
        setAccessibleName(namePrefix_ + QLatin1Char(' ') + caption);
}

} // namespace lightning
