#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lightning {

// A file that could not be written; the message names it and the reason:
// "cannot write \"/dev/full\": No space left on device". Control characters
// of the name are shown as escapes.
class WholeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file written whole or not at all, the one way both programs write a
// file. What is written goes to a new file in the target's folder, which
// has no name (O_TMPFILE) where the file system allows it; commit() syncs
// it to the disk and only then gives it the name:
//  - a name that nothing has yet is linked straight to the new file, so
//    the file appears whole or not at all;
//  - an existing file is replaced by a rename: the new file is first
//    linked to a name of its own beside it, ".lightning-risk-XXXXXX"
//    whatever the target is called (so that a name as long as the system
//    allows can still be replaced), then renamed over the old one, so a
//    reader sees the old content or the new.
// While the new file has no name, nothing is left behind however the
// program ends, SIGKILL included, and the old file is untouched. One
// instant can leave something behind: SIGKILL between the link to
// ".lightning-risk-XXXXXX" and the rename leaves that name, holding the whole new
// content, beside the old file, which is still whole. Where the file system
// has no unnamed files (or /proc is missing) the new file carries that name
// from the start, so SIGKILL at any moment before the rename leaves it. A
// caught signal that ends the program removes such a name first (the
// handler is installed only over a signal's default action). The folder
// itself is not synced: after a power cut the name may still give the old
// file, whole.
//
// A link is followed, one after another, to the name it points to, which is
// written (created if it is missing) while the link stays a link. An
// existing file keeps its permissions; a new one gets 0666 less the umask.
// A device, pipe or socket (/dev/null, /dev/stdout) cannot be replaced and
// is written directly, so it gets the bytes as they come; a pipe that no
// program reads is refused at once instead of waiting for a reader.
//
// On Windows, which has no unnamed files, the new file has its name
// ".lightning-risk-XXXXXX" beside the target from the start, but is delete-pending
// until commit(): the system removes it when the program ends, however it
// ends, and Ctrl+C, Ctrl+Break or the console closing remove it too. Only
// a kill in the instant between clearing that mark and the rename leaves
// it, whole, beside the old file. An existing file is replaced with
// ReplaceFileW and keeps what that carries over where the file system has
// it: its attributes, creation time, security descriptor and short name; a
// new file gets the security its folder passes on. A read-only file is
// refused and left as it is. A link to an existing file is followed to
// the file's final name, which is replaced while the link stays; a link
// that leads nowhere is itself replaced by the new file. A device such as
// NUL or CON is written directly.
class WholeFile {
public:
    // Opens the new file; throws WholeFileError (a folder, a missing
    // folder, no permission, a pipe nothing reads, a name longer than its
    // file system takes, said as such).
    explicit WholeFile(const std::string& path);
    // Without commit(): the new file is dropped and the old one stays.
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // All of `bytes`, or throws WholeFileError.
    void write(std::string_view bytes);
    // Syncs the new file and gives it the name. Throws WholeFileError,
    // after which the old file is as it was.
    void commit();

    const std::string& path() const { return path_; }

private:
    friend class WholeFiles;
    // commit() in two steps, for files that take their names together:
    // prepare() does what can fail for reasons of the disk (the sync, a
    // name of its own when `ownName` or when the target exists), place()
    // only the last link or rename.
    void prepare(bool ownName);
    void place();
    void discard() noexcept;
    [[noreturn]] void fail(int error);

    int fd_ = -1;
    std::string path_;      // as given, for messages
    std::string target_;    // the name the new file gets: the path, its links followed
    std::string folder_;    // the target's folder with its "/", or ""
    std::string base_;      // the target's name in it
    bool direct_ = false;   // a device or pipe, written as it is
    bool unnamed_ = false;  // the new file has no name yet
    bool existed_ = false;  // the target had a file when opened
    bool prepared_ = false;
    int guard_ = -1;        // the signal guard's slot for temporary_, or -1
    std::string temporary_; // the new file's own name, when it has one
};

// Several files that are one whole, like a report and its pictures: each is
// written in full, and only when all are written, synced and linked to
// names of their own (".lightning-risk-XXXXXX") are they renamed to their names, one
// right after the other. A failure before the renames leaves every old file
// as it was. The renames themselves need no new data on the disk and fail
// only on an I/O error or a file system gone read-only; then the files
// renamed before keep their new content. SIGKILL after the links leaves
// the ".lightning-risk-XXXXXX" names (a caught signal removes them).
class WholeFiles {
public:
    WholeFiles() = default;
    WholeFiles(const WholeFiles&) = delete;
    WholeFiles& operator=(const WholeFiles&) = delete;

    // Opens one more file of the whole; throws WholeFileError.
    WholeFile& add(const std::string& path);
    // Throws WholeFileError.
    void commit();

private:
    std::vector<std::unique_ptr<WholeFile>> files_;
};

// Refuses, before anything is written, a write of `target` that would
// replace `open`, the assessment file a window has open (WritesOver): a
// report, a printed file or any other content there would leave the window
// showing an assessment that is in no file. Throws WholeFileError; nothing
// open refuses nothing.
void RefuseWritingOverOpenFile(const std::string& target, const std::string& open);

// `bytes` as the whole content of the file at `path`, through a WholeFile.
// Throws WholeFileError.
void WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace lightning
