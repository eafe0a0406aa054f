#pragma once

#include <string>
#include <string_view>

namespace lightning {

// The text the error dialog shows for an error's message: a "." is appended
// when the message is not empty and its last byte, taken without sign, lies
// above '.' (0x2E). "Floating point overflow" gives "Floating point
// overflow."; "Done." and "(x)" and "" stay as they are.
std::string ErrorDialogText(std::string_view message);

} // namespace lightning
