#pragma once

class QDialog;
class QWidget;

namespace lightning {

// The keyboard map, as docs/keyboard.md tells it, in a window of its own
// beside the calculator (it stays open while the keys are tried). Made once
// per window and shown again.
QDialog* ShowKeyboardShortcuts(QWidget* window);

// The program's version with its commit, what the figures rest on, the
// licence and where the files are documented.
void ShowAbout(QWidget* window);

} // namespace lightning
