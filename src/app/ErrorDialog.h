#pragma once

#include <string>

#include <QString>

class QWidget;

namespace lightning {

// Shows an error's message in a modal box captioned `caption`, with the
// error icon and a single "OK", and returns when the user has closed it.
// The text follows ErrorDialogText's full-stop rule. Afterwards `parent` is
// active again with the focus where it was, and a screen reader is told of
// that focus once the window is active, after the window itself.
void ShowErrorDialog(const std::string& message, const QString& caption, QWidget* parent);

} // namespace lightning
