#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lightning {

// A program's own settings file, such as ~/.config/lightning-risk/
// lightning-risk.conf, read and written as input that anyone may have put
// there. Only a regular file is ever opened: a FIFO, a device, a socket or
// a folder in its place, or a link to one, is refused before it is opened,
// so that nothing blocks and no device is read from or written to. A link
// to a regular file (as dotfile managers keep settings) stays a link, and
// its target is what is read and replaced whole.

// The file's content, or nothing when there is no file yet (no name, or a
// link whose target does not exist yet). Refuses with FileReadError (the
// reason only: "is not a regular file", "Permission denied", a file over
// `limit` bytes) whatever else is there; opening never blocks.
std::optional<std::string> ReadSettingsFile(const std::string& path, std::size_t limit);

// `text` as the file's whole content: through a new file renamed over the
// old one, so that a reader sees the old settings or the new, and a failed
// write leaves the old file as it was. The folder is made if it is missing.
// A name (or link target) that holds anything but a regular file is left
// alone. Throws WholeFileError, whose message names the file and the reason.
void WriteSettingsFile(const std::string& path, std::string_view text);

} // namespace lightning
