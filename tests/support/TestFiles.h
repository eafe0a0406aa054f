#pragma once

// Files for tests that write them: a folder of the test's own, and whole
// files read and written plainly (not through the program's own writer,
// which is what some of these tests check).

#include <string>
#include <vector>

namespace lightning::test {

// A fresh, empty folder of this test's own, removed with all it holds by
// the destructor.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> names() const; // what the folder holds, sorted

private:
    std::string path_;
};

// The file's bytes; "" for a file that cannot be read.
std::string ReadWholeFile(const std::string& path);
// Throws std::runtime_error when the file cannot be written.
void WriteWholeFile(const std::string& path, const std::string& text);

} // namespace lightning::test
