#pragma once

#include <QString>
#include <QWidget>

namespace lightning {

// What a screen reader is told beyond what Qt tells by itself: the window
// as a frame named by its title, the status bar as a status bar, each list
// named by its hint (Qt on Linux names a combo box by its current text and
// ignores the accessible name), the hint pop-up as a tool tip, a menu
// command with its keys as a screen reader reads them, a scroll area that
// answers a question about a child it does not have with none. Installed
// once; later calls do nothing. Must run before the window is first shown.
void InstallAccessibleInterfaces();

// The property that marks a window command's action, whose menu item tells
// a screen reader its keys.
inline constexpr char MenuCommandProperty[] = "lightningMenuCommand";

// An invisible part of the status bar that speaks: a screen reader hears
// its text when it is announced, without the focus moving. It takes no
// room and nothing is drawn; the accessibility tree shows it as the status
// bar's notification. Orca presents a notification that starts showing,
// so each announcement is sent as such.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* statusBar);

    void announce(const QString& text);
    QString text() const { return text_; }

private:
    QString text_;
};

} // namespace lightning
