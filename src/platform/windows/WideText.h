#pragma once

// Text between the program and Windows: every name and text is UTF-8 inside
// the program and UTF-16 at the system's "W" calls. Windows side only.

#include <string>
#include <string_view>

namespace lightning::windows {

// UTF-16 of `text`, which is UTF-8; a byte that is no UTF-8 becomes U+FFFD.
std::wstring Wide(std::string_view text);

// UTF-8 of `text`, which is UTF-16; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view text);

// The system's text for an error code of GetLastError(), in UTF-8, without
// its closing full stop and line break: "The system cannot find the file
// specified".
std::string SystemMessage(unsigned long error);

} // namespace lightning::windows
