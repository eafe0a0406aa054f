/*
 * Sorts a configuration path into absent, plain or endless without reading any file's contents,
 * searching a folder recursively through its .conf entries until one proves endless.
 */
#include "platform/ConfigurationFiles.h"

#include <string_view>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lightning {

namespace {

constexpr int DeepestFolder = 8;

ConfigurationKind KindAt(const std::string& path, int depth)
{
    struct stat status{};
    if (::access(path.c_str(), R_OK) != 0 || ::stat(path.c_str(), &status) != 0)
        return ConfigurationKind::Absent;
    if (S_ISREG(status.st_mode))
        return ConfigurationKind::Plain;
    // Depth 0 is the path asked for, so a folder at depth 8 counts as endless without being
    // opened. This also ends the walk when a link leads back to a folder above it.
    if (!S_ISDIR(status.st_mode) || depth >= DeepestFolder)
        return ConfigurationKind::Endless;
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return ConfigurationKind::Absent;
    ConfigurationKind kind = ConfigurationKind::Plain;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        // A name that is just ".conf" has five characters and is skipped.
        if (name.size() <= 5 || !name.ends_with(".conf"))
            continue;
        if (KindAt(path + "/" + std::string(name), depth + 1) == ConfigurationKind::Endless) {
            kind = ConfigurationKind::Endless;
            break;
        }
    }
    ::closedir(folder);
    return kind;
}

} // namespace

ConfigurationKind ReadConfigurationKind(const std::string& path)
{
    return KindAt(path, 0);
}

} // namespace lightning
