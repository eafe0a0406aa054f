#pragma once

#include <string>

namespace lightning {

// What a reader of a configuration meets at a name, as fontconfig reads
// its own: a file, or a folder whose ".conf" files it reads in turn.
enum class ConfigurationKind {
    Absent,   // nothing readable by that name: a reader passes over it
    Plain,    // a regular file, or a folder whose ".conf" entries are plain or absent
    Endless,  // a pipe, device, socket (or a folder holding one): a reader waits on it or reads forever
};

// Looks at `path` without opening it (stat and the folder's names only),
// so a pipe with no writer never blocks the look. Links are followed. A
// folder nested deeper than a reader would sensibly go counts as endless.
// POSIX only: the window that asks is built there.
ConfigurationKind ReadConfigurationKind(const std::string& path);

} // namespace lightning
