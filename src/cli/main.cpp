#include <string>
#include <string_view>
#include <vector>

#include "cli/Cli.h"
#include "model/FloatingPoint.h"
#include "platform/Descriptors.h"
#include "platform/ProgramArguments.h"
#include "platform/StandardDescriptors.h"

int main(int argc, char** argv)
{
    // Before anything computes: a thread on Windows may start at 53-bit
    // precision (the 64-bit Windows default), where Linux starts at 64.
    lightning::ResetFloatingPoint();
    const lightning::ClosedAtStart closed = lightning::EnsureStandardDescriptors();
    using namespace lightning::cli;
    const std::vector<std::string> texts = lightning::ProgramArguments(argc, argv);
    const std::vector<std::string_view> arguments(texts.begin(), texts.end());
    DescriptorSource in(lightning::StandardInput, "standard input", closed.input);
    DescriptorSink out(lightning::StandardOutput, "standard output", closed.output);
    // Standard error carries the messages only, never a result: closed, they
    // go nowhere, and the exit code still says how the run went. Failing
    // there would stop a batch whose output file is fine.
    DescriptorSink err(lightning::StandardError, "standard error");
    Console console{in, out, err, lightning::IsTerminal(lightning::StandardError), lightning::StandardInput,
                    lightning::StandardOutput};
    return RunCli(arguments, console);
}
