#pragma once

#include <span>
#include <string_view>

#include "cli/ByteStreams.h"

namespace lightning::cli {

// Where the command line reads and writes when no file is named.
struct Console {
    ByteSource& in;
    ByteSink& out;
    ByteSink& err;
    bool errIsTerminal = false; // a progress line is shown only there
    int inDescriptor = -1;      // what `in` reads, when it is a descriptor
    int outDescriptor = -1;     // what `out` writes, when it is a descriptor
};

// Runs the command line on the arguments after the program's name and
// returns the exit code: 0 when everything computed, 1 when a run (or some
// rows of a batch or sweep) failed, 2 for a command line that cannot be run
// or a file that cannot be read or written, with one line on `err`. What
// it writes on `err` has its control characters escaped.
int RunCli(std::span<const std::string_view> arguments, Console& console);

// What --help prints.
std::string_view HelpText();

} // namespace lightning::cli
