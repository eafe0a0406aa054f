#pragma once

#include <functional>

namespace lightning {

class MainWindow;

// The whole program: start-up, the event loop until the window is closed,
// and the exit code (0). `onShown` runs once the window is shown, before the
// loop starts; tests use it to drive a complete run.
int RunProgram(int& argc, char** argv, const std::function<void(MainWindow&)>& onShown = {});

} // namespace lightning
