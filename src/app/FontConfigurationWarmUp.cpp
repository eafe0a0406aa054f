#include "app/FontConfigurationWarmUp.h"

#include <system_error>

#include <fontconfig/fontconfig.h>

namespace lightning {

FontConfigurationWarmUp::FontConfigurationWarmUp()
{
    try {
        reader_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit reads the configuration on its own.
    }
}

FontConfigurationWarmUp::~FontConfigurationWarmUp()
{
    wait();
}

void FontConfigurationWarmUp::wait()
{
    if (reader_.joinable())
        reader_.join();
}

} // namespace lightning
