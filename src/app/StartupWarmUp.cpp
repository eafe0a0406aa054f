#include "app/StartupWarmUp.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <QDBusConnection>
#include <QThread>
#include <QtGlobal>
#include <fontconfig/fontconfig.h>

#include "platform/ConfigurationFiles.h"
#include "platform/SessionBus.h"
#include "platform/TerminalText.h"

namespace lightning {

namespace {

// The session bus answers in well under a millisecond; a second is a
// daemon that is stopped or is no daemon.
constexpr std::chrono::milliseconds BusAnswerLimit{1000};

// An address every client fails to connect to at once and quietly:
// /dev/null is never a socket. Unsetting the variable would not do, a
// client would then launch a bus of its own.
constexpr const char* NoBusAddress = "unix:path=/dev/null";

void Say(const std::string& line)
{
    std::fprintf(stderr, "lightning-risk: %s\n", TerminalText(line).c_str());
}

std::optional<std::string> Environment(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return std::nullopt;
    return std::string(value);
}

// Whether the session bus can be waited for: false where its daemon took
// the connection and did not answer, after which the toolkit is kept from
// it for this process.
bool SessionBusAnswers()
{
    const std::optional<std::string> set = Environment("DBUS_SESSION_BUS_ADDRESS");
    const std::string address = set ? *set : RuntimeSessionBusAddress();
    if (address.empty() || ProbeBus(address, BusAnswerLimit) != BusAnswer::Silent)
        return true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", NoBusAddress);
    Say("the session bus at \"" + address +
        "\" took the connection but did not answer within a second; the window starts without it, so screen "
        "readers cannot see the window");
    return false;
}

// fontconfig's own search for a configuration file, as fontconfig 2.14
// does it (FcConfigGetFilename): an absolute name as it is, "~/" in HOME,
// any other name in each folder of FONTCONFIG_PATH and then the system's
// configuration folder, the first that can be read; all under
// FONTCONFIG_SYSROOT when that is set.
struct FontSearch {
    std::string sysroot;
    std::vector<std::string> folders;

    std::string rooted(const std::string& path) const
    {
        if (sysroot.empty() || path.starts_with(sysroot))
            return path;
        return sysroot + (path.starts_with('/') ? "" : "/") + path;
    }

    static std::string in(const std::string& folder, const std::string& name)
    {
        if ((folder.empty() || !folder.ends_with('/')) && !name.starts_with('/'))
            return folder + "/" + name;
        return folder + name;
    }

    // The name fontconfig would read for `name`, or nothing where it finds
    // none (and reads none).
    std::optional<std::string> find(const std::string& name) const
    {
        if (name.starts_with('/'))
            return rooted(name);
        if (name.starts_with('~')) {
            const std::optional<std::string> home = Environment("HOME");
            if (!home)
                return std::nullopt;
            return in(rooted(*home), name.substr(1));
        }
        for (const std::string& folder : folders) {
            const std::string candidate = in(rooted(folder), name);
            if (ReadConfigurationKind(candidate) != ConfigurationKind::Absent)
                return candidate;
        }
        return std::nullopt;
    }
};

std::vector<std::string> PathFolders(const std::optional<std::string>& path)
{
    std::vector<std::string> folders;
    if (path) {
        std::string_view rest = *path;
        for (;;) {
            const std::size_t colon = rest.find(':');
            folders.emplace_back(rest.substr(0, colon));
            if (colon == std::string_view::npos)
                break;
            rest.remove_prefix(colon + 1);
        }
    }
    return folders;
}

} // namespace

void KeepFontConfigurationReadable()
{
    const std::optional<std::string> file = Environment("FONTCONFIG_FILE");
    const std::optional<std::string> path = Environment("FONTCONFIG_PATH");
    FontSearch search{Environment("FONTCONFIG_SYSROOT").value_or(std::string()), PathFolders(path)};
    // A name found through FONTCONFIG_PATH: the configuration itself
    // ("fonts.conf" unless FONTCONFIG_FILE names another), and the folder
    // of further files the system's configuration includes by a relative
    // name, which fontconfig looks for there first.
    if (path) {
        const std::string config = file && !file->starts_with('/') && !file->starts_with('~') ? *file : "fonts.conf";
        bool endless = false;
        for (const std::string& folder : search.folders) {
            for (const std::string& name : {config, std::string("conf.d")})
                endless = endless || ReadConfigurationKind(FontSearch::in(search.rooted(folder), name)) ==
                                         ConfigurationKind::Endless;
        }
        if (endless) {
            qunsetenv("FONTCONFIG_PATH");
            search.folders.clear();
            Say("FONTCONFIG_PATH \"" + *path +
                "\" has a font configuration that is no regular file (a pipe or device would be read "
                "forever), so it is not used: the fonts are configured as the system's");
        }
    }
    search.folders.emplace_back(LIGHTNING_FONTCONFIG_DIR);
    if (file) {
        const std::optional<std::string> found = search.find(*file);
        if (found && ReadConfigurationKind(*found) == ConfigurationKind::Endless) {
            qunsetenv("FONTCONFIG_FILE");
            Say("FONTCONFIG_FILE \"" + *file +
                "\" names no regular file (a pipe or device would be read forever), so it is not used: the "
                "fonts are configured as the system's");
        }
    }
}

StartupWarmUp::StartupWarmUp()
{
    // Both change the environment, which no thread may be reading yet.
    KeepFontConfigurationReadable();
    const bool bus = SessionBusAnswers();
    // The toolkit takes the first thread that asks for its thread data as
    // the main thread: this one asks before the worker can.
    (void)QThread::currentThread();
    try {
        worker_ = std::thread([bus] {
            FcInit();
            if (bus)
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
