#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "platform/Descriptors.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    lightning::EnsureStandardDescriptors();
    using namespace lightning::cli;
    const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    DescriptorSource in(lightning::StandardInput, "standard input");
    DescriptorSink out(lightning::StandardOutput, "standard output");
    DescriptorSink err(lightning::StandardError, "standard error");
    Console console{in, out, err, lightning::IsTerminal(lightning::StandardError), lightning::StandardInput};
    return RunCli(arguments, console);
}
