#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <random>
#else
#include <dirent.h>
#include <unistd.h>
#endif

namespace lightning::test {

namespace {

// The tests' paths are UTF-8 on both systems; Windows opens a file by its
// UTF-16 name, which a narrow name would reach only through the ANSI code
// page and lose every letter outside it.
std::filesystem::path NativePath(const std::string& path)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

#ifdef _WIN32
std::string Utf8(const std::filesystem::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
#endif

} // namespace

TemporaryFolder::TemporaryFolder()
{
#ifdef _WIN32
    // No mkdtemp: a random name, made with create_directory, which says
    // whether this call made it (a folder of that name already there is
    // another test's, and a new name is drawn).
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error)
        throw std::runtime_error("cannot find the temporary folder: " + error.message());
    std::random_device random;
    const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "lightning-test.";
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof letters - 1)];
        const std::filesystem::path folder = base / name;
        if (std::filesystem::create_directory(folder, error)) {
            path_ = Utf8(folder);
            return;
        }
        if (error)
            break;
    }
    throw std::runtime_error("cannot make a temporary folder");
#else
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lightning-test.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
#endif
}

TemporaryFolder::~TemporaryFolder()
{
    // Links inside are removed, never followed.
    std::error_code ignored;
    std::filesystem::remove_all(NativePath(path_), ignored);
}

std::vector<std::string> TemporaryFolder::names() const
{
    std::vector<std::string> found;
#ifdef _WIN32
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(NativePath(path_), error))
        found.push_back(Utf8(entry.path().filename()));
#else
    if (DIR* folder = ::opendir(path_.c_str())) {
        while (const dirent* entry = ::readdir(folder)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                found.push_back(name);
        }
        ::closedir(folder);
    }
#endif
    std::sort(found.begin(), found.end());
    return found;
}

std::string ReadWholeFile(const std::string& path)
{
    std::ifstream file(NativePath(path), std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteWholeFile(const std::string& path, const std::string& text)
{
    std::ofstream file(NativePath(path), std::ios::binary | std::ios::trunc);
    file << text;
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

} // namespace lightning::test
