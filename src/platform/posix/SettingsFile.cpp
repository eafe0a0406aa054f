#include "platform/SettingsFile.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

#include "platform/FileIdentity.h"
#include "platform/TerminalText.h"
#include "platform/WholeFile.h"

namespace lightning {

namespace {

// Why whatever `status` describes is no settings file.
const char* Irregular(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ? "is a folder, not a regular file" : "is not a regular file";
}

[[noreturn]] void RefuseWrite(const std::string& path, const std::string& reason)
{
    throw WholeFileError("cannot write \"" + TerminalText(path) + "\": " + reason);
}

} // namespace

std::optional<std::string> ReadSettingsFile(const std::string& path, std::size_t limit)
{
    // Looked at before it is opened: opening a device can do something of
    // its own (a tape rewinds), and only a regular file is wanted. The type
    // is checked once more on what is opened, in case the name changed.
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return std::nullopt; // no file, or a link to a name not made yet
        throw FileReadError(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode))
        throw FileReadError(Irregular(status));
    std::string text = ReadRegularFile(path, limit);
    if (text.size() > limit)
        throw FileReadError("is larger than " + std::to_string(limit) + " bytes, more than any settings file holds");
    return text;
}

void WriteSettingsFile(const std::string& path, std::string_view text)
{
    // The name the new file gets once the links are followed: a link is
    // never replaced, and what it leads to must be a regular file or
    // nothing yet.
    const std::string target = FollowLinks(path);
    struct stat status{};
    if (::stat(target.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode))
            RefuseWrite(path, Irregular(status));
    } else if (errno != ENOENT) {
        RefuseWrite(path, std::strerror(errno));
    } else if (::lstat(target.c_str(), &status) == 0) {
        // Still a link after as many links as the system follows.
        RefuseWrite(path, std::strerror(ELOOP));
    }
    // The settings' own folder, as a first start finds it missing; not the
    // folder of what a link leads to, which is the link's maker's.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!folder.empty()) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error)
            RefuseWrite(path, "its folder cannot be made: " + error.message());
    }
    WriteWholeFile(path, text);
}

} // namespace lightning
