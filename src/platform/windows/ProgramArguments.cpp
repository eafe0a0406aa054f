#include "platform/ProgramArguments.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/windows/WideText.h"

namespace lightning {

std::vector<std::string> ProgramArguments(int argc, char** argv)
{
    // argv is the command line in the ANSI code page, where a character
    // outside it became "?": the system's own UTF-16 line has them all.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        if (argc <= 1)
            return {};
        return std::vector<std::string>(argv + 1, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(windows::Utf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

} // namespace lightning
