#include <string_view>
#include <unistd.h>
#include <vector>

#include "cli/Cli.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    lightning::EnsureStandardDescriptors();
    using namespace lightning::cli;
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorSource in(STDIN_FILENO, "standard input");
    DescriptorSink out(STDOUT_FILENO, "standard output");
    DescriptorSink err(STDERR_FILENO, "standard error");
    Console console{in, out, err, ::isatty(STDERR_FILENO) == 1, STDIN_FILENO};
    return RunCli(arguments, console);
}
