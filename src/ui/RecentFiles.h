#pragma once

#include <string>
#include <vector>

namespace lightning {

// The files opened or saved last, most recent first, kept in the user's
// settings so that the next start lists them too. Names are bytes, as the
// system keeps them, made absolute: a name typed relative to the folder a
// program started in means nothing to the next start.
//
// The settings are $XDG_CONFIG_HOME/lightning-risk/lightning-risk.conf
// (~/.config/... when it is not set), where QSettings kept them, in the
// form QSettings gives them, so that earlier versions and this one read each other's; the
// window reads and writes it itself, through the platform's settings file:
// a link to a regular file stays a link, and anything that is no regular
// file (a FIFO, a device, a folder) is neither read nor written. Then the
// window goes on without its settings and says so once, on stderr.
class RecentFiles {
public:
    static constexpr std::size_t Kept = 8;

    // What the Open Recent menu lists: at most `Kept` names, none empty,
    // none twice, whatever the file holds.
    static std::vector<std::string> List();
    // Puts `path` first, once, and keeps the list to `Kept`.
    static void Add(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace lightning
