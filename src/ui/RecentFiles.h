#pragma once

#include <string>
#include <vector>

namespace lightning {

// The files opened or saved last, most recent first, kept in the user's
// settings so that the next start lists them too. Names are bytes, as the
// system keeps them, made absolute: a name typed relative to the folder a
// program started in means nothing to the next start.
class RecentFiles {
public:
    static constexpr std::size_t Kept = 8;

    static std::vector<std::string> List();
    // Puts `path` first, once, and keeps the list to `Kept`.
    static void Add(const std::string& path);
    static void Remove(const std::string& path);
};

} // namespace lightning
