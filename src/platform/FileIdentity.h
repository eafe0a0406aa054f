#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace lightning {

// A file that could not be read; the message is the reason only, for the
// caller to put after the file's name: "No such file or directory", "is not
// a regular file".
class FileReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Whether two paths name the same existing file, through any links and
// spellings: "a.lrisk", "./a.lrisk" and a link to it all name one file. A
// path that names nothing yet names no file another path names.
bool SameFile(const std::string& a, const std::string& b);

// Whether writing `a` and writing `b` would write one regular file: the
// same existing file as SameFile says, or, for names that have no file
// yet, the same name in the same folder once links are followed
// ("new.md", "./new.md", a dangling link to "new.md"). A device or pipe
// (/dev/null, /dev/stdout on a terminal) is never one: it is written as it
// is, by as many writers as name it.
bool SameTarget(const std::string& a, const std::string& b);

// Whether writing `target` would write over `file`, an existing regular
// file that is still needed (the assessment a window has open, the one a
// report is made from): one file by its identity, so a link, another
// spelling, a hard link and, on Windows, another case or the short name are
// all caught. An empty `file`, or one no longer there, has nothing to lose.
inline bool WritesOver(const std::string& target, const std::string& file)
{
    return !file.empty() && SameFile(target, file) && SameTarget(target, file);
}

// Whether `path` names the regular file open on descriptor `fd`.
bool SameFileAsDescriptor(const std::string& path, int fd);

// Whether descriptors `a` and `b` are open on one regular file (device and
// inode; on Windows the volume's serial number and the file's index), as
// standard input and output are in "prog < f >> f". A terminal, a pipe or
// a device on both is never one: each end is its own stream.
bool SameFileDescriptors(int a, int b);

// The name a write of `path` lands on: `path` with its links followed one
// after another, each read relative to its own folder, until a name that
// is no link (or names nothing: the target of a dangling link). Stops after
// 40 links, where the kernel would say ELOOP, at the last link reached.
// On Windows the name is given as it is: Windows follows links itself at
// every open, and the whole-file writer asks the opened file for its final
// name.
std::string FollowLinks(const std::string& path);

// The content of the regular file at `path`, at most `limit` + 1 bytes, so
// a caller can tell a file over its limit. A pipe, device, socket or folder
// is refused before anything is read, and opening one never blocks: a FIFO
// with no writer is refused at once. Throws FileReadError.
std::string ReadRegularFile(const std::string& path, std::size_t limit);

} // namespace lightning
