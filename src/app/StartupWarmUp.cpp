#include "app/StartupWarmUp.h"

#include <system_error>

#include <QDBusConnection>
#include <QThread>
#include <fontconfig/fontconfig.h>

namespace lightning {

StartupWarmUp::StartupWarmUp()
{
    // The toolkit takes the first thread that asks for its thread data as
    // the main thread: this one asks before the worker can.
    (void)QThread::currentThread();
    try {
        worker_ = std::thread([] {
            FcInit();
            (void)QDBusConnection::sessionBus();
        });
    } catch (const std::system_error&) {
        // No thread: the toolkit does both on its own.
    }
}

StartupWarmUp::~StartupWarmUp()
{
    wait();
}

void StartupWarmUp::wait()
{
    if (worker_.joinable())
        worker_.join();
}

} // namespace lightning
