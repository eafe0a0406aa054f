#pragma once

#include <thread>

namespace lightning {

// What the window's first widgets would wait for, done on a thread of its
// own while the main thread connects to the display and builds the
// application object, which is mostly waiting for the display's replies:
// - the system's font configuration (fontconfig: its XML files and the
//   caches of every installed font), which the first label needs; the
//   toolkit later asks fontconfig for it and gets this one;
// - the connection to the desktop's session bus, which the toolkit opens,
//   and waits for, at the first widget, to offer the window to screen
//   readers; it later asks for the session bus and gets this connection.
//
// Made before the application object, and waited for before the first
// widget. Where no thread can be started, the toolkit does both itself, as
// it would have.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Returns once both are done (at once after the first call).
    void wait();

private:
    std::thread worker_;
};

} // namespace lightning
