/*
 * Keeps a list of file paths in the user's settings. Nothing is cached: Add() and Remove() start
 * from what List() reads and filters, and Store() replaces the whole value, so entries that List()
 * rejects vanish at the next write.
 */
#include "ui/RecentFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QByteArray>
#include <QList>
#include <QSettings>
#include <QVariant>

namespace lightning {

namespace {

const QString Key = QStringLiteral("recentFiles");

QSettings Settings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("lightning-risk"),
                     QStringLiteral("lightning-risk"));
}

void Store(const std::vector<std::string>& paths)
{
    QList<QVariant> values;
    // Stored as byte arrays, the one type List() accepts, so names that are not valid UTF-8
    // survive.
    for (const std::string& path : paths)
        values.append(QByteArray::fromStdString(path));
    QSettings settings = Settings();
    settings.setValue(Key, values);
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
    std::vector<std::string> paths;
    const QSettings settings = Settings();
    // Whatever the settings file holds: only names that are byte texts, none
    // empty, none twice, at most `Kept`.
    for (const QVariant& value : settings.value(Key).toList()) {
        if (value.typeId() != QMetaType::QByteArray)
            continue;
        const std::string path = value.toByteArray().toStdString();
        if (path.empty() || path.find('\0') != std::string::npos ||
            std::find(paths.begin(), paths.end(), path) != paths.end())
            continue;
        paths.push_back(path);
        if (paths.size() == Kept)
            break;
    }
    return paths;
}

void RecentFiles::Add(const std::string& path)
{
    const std::string absolute = Absolute(path);
    std::vector<std::string> paths = List();
    // Erasing first moves a known file to the front: adding C to A, B, C gives C, A, B.
    std::erase(paths, absolute);
    paths.insert(paths.begin(), absolute);
    if (paths.size() > Kept)
        paths.resize(Kept);
    Store(paths);
}

// Compares bytes without making `path` absolute, so pass a name as List() returns it.
void RecentFiles::Remove(const std::string& path)
{
    std::vector<std::string> paths = List();
    if (std::erase(paths, path) > 0)
        Store(paths);
}

} // namespace lightning
