#pragma once

#include <string>
#include <string_view>

namespace lightning {

// `text` with every control character written as an escape, so that bytes
// from a file or an option can be shown in a message without moving the
// cursor, clearing the screen or starting a line of their own:
// the five bytes 3, ESC, "[2J" give the eight characters 3\x1b[2J, a line
// break gives \x0a, a NUL \x00 and U+009B (a control of its own in UTF-8)
// \u009b. Everything else stays as it is, so escaping twice does no harm.
std::string TerminalText(std::string_view text);

} // namespace lightning
