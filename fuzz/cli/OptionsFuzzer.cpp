// Random bytes as a command line: NUL-separated arguments after the
// program's name. Each is parsed, and a compute is run and reported in both
// forms; files, batches and sweeps are left alone, since their names and
// ranges come from the data (they are fuzzed through their own parts).
// Nothing may crash, and only UsageError may escape the parser.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Compute.h"
#include "cli/Options.h"
#include "cli/Sweep.h"

namespace {

using namespace lightning;
using namespace lightning::cli;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> arguments;
    std::size_t start = 0;
    while (start <= text.size() && arguments.size() < 64) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    try {
        const Options options = ParseOptions(arguments);
        const RegionalMarks marks = ChooseMarks(options);
        for (const InputValue& input : options.inputs)
            if (input.field->kind == InputKind::Text)
                if (const std::optional<Range> range = Range::Parse(input.field->name, input.value, marks.decimal))
                    if (range->count() < 1 || range->text(range->count() - 1).empty())
                        __builtin_trap();
        // An assessment file named by the input is not opened: the fuzzer
        // must not read (or block on) whatever path the bytes spell.
        if (options.command != Command::Compute || options.help || options.version || !options.from.empty())
            return 0;
        const CalculatorRecord inputs = StartRecord(options, std::nullopt, marks);
        const ComputeResult result = RunComputeRisks(inputs, marks);
        std::string out;
        AppendReport(out, result);
        AppendJson(out, inputs, result, marks);
        if (result.failed == result.error.empty())
            __builtin_trap();
    } catch (const UsageError&) {
        // The expected answer to most inputs.
    }
    return 0;
}
