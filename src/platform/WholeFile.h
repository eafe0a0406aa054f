#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lightning {

// A file that could not be written; the message names it and the reason:
// "cannot write \"/dev/full\": No space left on device".
class WholeFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole content of the file at `path`, or nothing:
// a new file beside it is written and synced, then renamed over it, so a
// reader sees the old content or the new, and an existing file survives
// any failure. A link is followed to the file it names, whose permissions
// the new file keeps; a path that is no regular file (a device) is written
// directly. Throws WholeFileError.
void WriteWholeFile(const std::string& path, std::string_view bytes);

} // namespace lightning
