#include "ui/RecentFiles.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include <QFile>
#include <QStandardPaths>

#include "platform/FileIdentity.h"
#include "platform/SettingsFile.h"
#include "platform/TerminalText.h"
#include "platform/WholeFile.h"
#include "ui/IniSettings.h"

namespace lightning {

namespace {

constexpr std::string_view Key = "recentFiles";
// Eight names of the longest a system takes, escaped, with room for
// whatever else a settings file holds; a larger file is no settings file.
constexpr std::size_t LargestSettings = 1 << 20;

// The folder QSettings itself takes, so that the settings stay where
// earlier versions kept them.
std::string SettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QFile::encodeName(folder).toStdString() + "/lightning-risk/lightning-risk.conf";
}

// Said once a run: the window goes on without its settings either way.
void SayOnce(const std::string& problem)
{
    static bool said = false;
    if (said)
        return;
    said = true;
    std::fprintf(stderr, "lightning-risk: %s; the window goes on without reading or saving its settings (Open Recent)\n",
                 problem.c_str());
    std::fflush(stderr);
}

// The settings file's text, "" when there is none yet; nothing when it
// cannot be used, which has been said.
std::optional<std::string> ReadSettings()
{
    const std::string path = SettingsPath();
    try {
        return ReadSettingsFile(path, LargestSettings).value_or(std::string());
    } catch (const FileReadError& error) {
        SayOnce("the settings file \"" + TerminalText(path) + "\" cannot be read: " + error.what());
        return std::nullopt;
    }
}

std::vector<std::string> ListIn(const std::string& settings)
{
    std::vector<std::string> paths;
    const std::optional<std::string_view> value = ini::GeneralValue(settings, Key);
    if (!value)
        return paths;
    // Whatever the settings file holds: only names that are byte texts,
    // none empty, none twice, at most `Kept`, each counted as it is read.
    ini::ForEachByteArray(*value, [&paths](const std::string& path) {
        if (!path.empty() && path.find('\0') == std::string::npos &&
            std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(path);
        return paths.size() < RecentFiles::Kept;
    });
    return paths;
}

// `settings` with the list `paths`, written whole; the rest of the file is
// kept as it was.
void Store(const std::string& settings, const std::vector<std::string>& paths)
{
    const std::string updated = ini::WithGeneralValue(settings, Key, ini::ByteArrayList(paths));
    if (updated == settings)
        return;
    try {
        WriteSettingsFile(SettingsPath(), updated);
    } catch (const WholeFileError& error) {
        SayOnce(error.what());
    }
}

// Turns /a/b/../c into /a/c by text alone, without following links. On an error the path stays as
// given.
std::string Absolute(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

} // namespace

std::vector<std::string> RecentFiles::List()
{
    const std::optional<std::string> settings = ReadSettings();
    return settings ? ListIn(*settings) : std::vector<std::string>();
}

void RecentFiles::Add(const std::string& path)
{
    const std::optional<std::string> settings = ReadSettings();
    if (!settings)
        return;
    const std::string absolute = Absolute(path);
    std::vector<std::string> paths = ListIn(*settings);
    std::erase(paths, absolute);
    paths.insert(paths.begin(), absolute);
    if (paths.size() > Kept)
        paths.resize(Kept);
    Store(*settings, paths);
}

void RecentFiles::Remove(const std::string& path)
{
    const std::optional<std::string> settings = ReadSettings();
    if (!settings)
        return;
    std::vector<std::string> paths = ListIn(*settings);
    if (std::erase(paths, path) > 0)
        Store(*settings, paths);
}

} // namespace lightning
