/*
 * Turns the compiled-in XPM into an icon; QPixmap needs the application object to exist first.
 */
#include "app/ApplicationIcon.h"

#include <QPixmap>

#include "lightning-risk.xpm"

namespace lightning {

QIcon ApplicationIcon()
{
    return QIcon(QPixmap(lightning_risk_xpm));
}

} // namespace lightning
