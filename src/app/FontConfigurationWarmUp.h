#pragma once

#include <thread>

namespace lightning {

// Reads the system's font configuration (fontconfig: its XML files and the
// caches of every installed font) on a thread of its own, while the main
// thread connects to the display and builds the application object. The
// window's first label needs it, and read there it stands between start and
// the first paint. The toolkit later asks fontconfig for the same
// configuration and gets this one.
//
// Made before the application object and waited for before the first
// widget, so that the toolkit never reads the configuration a second time
// beside it. Where no thread can be started, the toolkit reads it itself as
// it would have.
class FontConfigurationWarmUp {
public:
    FontConfigurationWarmUp();
    ~FontConfigurationWarmUp();

    FontConfigurationWarmUp(const FontConfigurationWarmUp&) = delete;
    FontConfigurationWarmUp& operator=(const FontConfigurationWarmUp&) = delete;

    // Returns once the configuration has been read (at once after the
    // first call).
    void wait();

private:
    std::thread reader_;
};

} // namespace lightning
