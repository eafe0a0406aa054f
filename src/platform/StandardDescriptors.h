#pragma once

namespace lightning {

// Opens /dev/null on each of standard input, output and error that is
// closed, so that the first file the program opens cannot take one of
// their numbers: with standard error closed, a message meant for the
// terminal would otherwise land in that file. On Windows it opens NUL, and
// puts all three in binary mode, so that bytes reach a pipe or file as
// they are. Call it first in main().
void EnsureStandardDescriptors() noexcept;

} // namespace lightning
