#pragma once

#include <QPointer>

class QWidget;

namespace lightning {

// The window and its focus back after a dialog, as a person expects: held
// while a dialog runs, then the window is made active again with the focus
// where it was, and a screen reader is told of that focus once the window
// is active, after the window itself. Without it, a dialog closed on a
// desktop with no window manager leaves no window active, and keys reach
// nothing.
class DialogFocus {
public:
    explicit DialogFocus(QWidget* window);
    ~DialogFocus();
    DialogFocus(const DialogFocus&) = delete;
    DialogFocus& operator=(const DialogFocus&) = delete;

    // The same for a dialog left open beside `window` (shown, not run):
    // each time it closes, `window` is active again with the focus where it
    // was when the dialog was shown. Once per dialog; more calls add nothing.
    static void OnEveryClose(QWidget* dialog, QWidget* window);

private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

} // namespace lightning
