#pragma once

#include <string>
#include <string_view>

namespace lightning::cli {

// The text the window's error dialog shows for an error's message, which is
// what the command line reports: a "." is appended when the message is not
// empty and its last byte, taken without sign, lies above '.' (0x2E).
// "Floating point division by zero" gives "Floating point division by
// zero."; "Done." and "(x)" and "" stay as they are.
std::string DialogText(std::string_view message);

} // namespace lightning::cli
