#pragma once

#include <string>

namespace lightning {

// What the program says when it cannot reach a window system, instead of
// the toolkit's advice to reinstall it. `platform` is QT_QPA_PLATFORM,
// `display` DISPLAY and `waylandDisplay` WAYLAND_DISPLAY (nullptr or empty:
// not set). With none set: "lightning-risk: no display to show the window
// on: DISPLAY is not set." With DISPLAY=:99: "lightning-risk: the display
// \":99\" cannot be reached, so the window cannot be shown." Either way a
// second line points to lightning-risk-cli, which needs no display.
std::string NoWindowSystemMessage(const char* platform, const char* display, const char* waylandDisplay);

// While it lives, a fatal message from the toolkit (which is how it fails
// to reach a window system while the application object starts) prints
// NoWindowSystemMessage for this process's environment and ends the
// program with exit code 1. Its other messages are printed with their
// control characters escaped, as they may quote the environment.
class WindowSystemCheck {
public:
    WindowSystemCheck();
    ~WindowSystemCheck();
    WindowSystemCheck(const WindowSystemCheck&) = delete;
    WindowSystemCheck& operator=(const WindowSystemCheck&) = delete;
};

} // namespace lightning
