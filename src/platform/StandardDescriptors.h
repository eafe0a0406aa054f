#pragma once

namespace lightning {

// Opens /dev/null on each of standard input, output and error that is
// closed, so that the first file the program opens cannot take one of
// their numbers: with standard error closed, a message meant for the
// terminal would otherwise land in that file. Call it first in main().
void EnsureStandardDescriptors() noexcept;

} // namespace lightning
