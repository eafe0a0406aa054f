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
//   readers, and at the menu bar, to look for a global menu; it later asks
//   for the session bus and gets this connection.
//
// Neither may leave the window waiting forever, and the toolkit would:
// - the toolkit's connection to the session bus waits with no limit for
//   the daemon's first reply, and every later connection, to any bus, waits
//   behind it. So before the thread starts, the daemon is asked once for the
//   start of the authentication, with a second to answer (it answers in a
//   fraction of a millisecond). If it says nothing, the toolkit is pointed
//   at an address that fails at once, and the window starts without the
//   session bus and so without the screen-reader bridge, which stderr says.
//   A daemon that answers this and then stops before the toolkit's own
//   connection still leaves the toolkit waiting, as any program of it;
// - fontconfig reads the file FONTCONFIG_FILE names, or one it finds in the
//   folders of FONTCONFIG_PATH, to its end: see KeepFontConfigurationReadable.
//
// Made before the application object and before any other thread, since it
// may change the environment; waited for before the first widget. Where no
// thread can be started, the toolkit does both itself, as it would have.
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

// Drops FONTCONFIG_FILE, or FONTCONFIG_PATH, from this process's
// environment where the configuration fontconfig would read through it is
// no regular file (or folder of them): /dev/zero is read forever, a pipe
// waits for a writer. fontconfig then reads the system's configuration.
// Says so on stderr, one line for each. Before any thread, and before
// anything reads fonts: the window's start-up and the report's.
void KeepFontConfigurationReadable();

} // namespace lightning
