#pragma once

#include <string>
#include <vector>

namespace lightning {

// The arguments the program was started with, after its own name, as UTF-8:
// on POSIX argv as it is; on Windows the command line as the system holds
// it (UTF-16), split the way the system splits it, whatever the code page,
// so that a file name in any script reaches the program whole.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace lightning
