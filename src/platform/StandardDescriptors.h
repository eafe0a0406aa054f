#pragma once

namespace lightning {

// Which of standard input, output and error the program was started
// without.
struct ClosedAtStart {
    bool input = false;
    bool output = false;
    bool error = false;
};

// Opens /dev/null on each of standard input, output and error that is
// closed, so that the first file the program opens cannot take one of
// their numbers: with standard error closed, a message meant for the
// terminal would otherwise land in that file. On Windows it opens NUL, and
// puts all three in binary mode, so that bytes reach a pipe or file as
// they are. Call it first in main().
//
// The null device only keeps the number taken: it swallows what is written
// and reads as empty. Says which were closed, for the program to fail when
// it writes its results to an output that goes nowhere, or reads an input
// that was never given.
ClosedAtStart EnsureStandardDescriptors() noexcept;

} // namespace lightning
