#pragma once

#include <QIcon>

namespace lightning {

// The program's icon: a lightning bolt of 32 x 32 pixels in a few indexed
// colours with a transparent background, the same picture that the install
// puts beside the desktop entry.
QIcon ApplicationIcon();

} // namespace lightning
