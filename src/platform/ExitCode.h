#pragma once

namespace lightning {

// How either program ends, as a script reads it. Both --help texts list
// what each code means for that program.
enum class ExitCode : int {
    // Everything asked for was done: every run computed, the report was
    // written, the window was closed.
    Done = 0,
    // The work was done but a run ended with the error dialog's text (some
    // rows of a batch or sweep, the run of a report), or the window could
    // not be shown (no window system, an error before it opened).
    Failed = 1,
    // Nothing was done: arguments that cannot be run, or a file that cannot
    // be read or written.
    Refused = 2,
};

// The status a process returns: ExitStatus(ExitCode::Refused) is 2.
constexpr int ExitStatus(ExitCode code)
{
    return static_cast<int>(code);
}

} // namespace lightning
