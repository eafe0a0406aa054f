#pragma once

#include <functional>

namespace lightning {

class MainWindow;

// The whole program: its arguments (all read here; the toolkit gets only
// argv[0], so that no file name is taken for a toolkit option), start-up,
// the event loop until the window is closed, and the exit code (0). `onShown` runs once the window is shown, before the
// loop starts; tests use it to drive a complete run.
int RunProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onShown = {});

} // namespace lightning
