#pragma once

// The calculator's window on Windows, made of the system's standard
// controls at the places of the control table (pixels at 96 dpi, scaled to
// the monitor's). Its two buttons run Compute Risks and Reset Values on
// the face; an error a command throws is caught where the command ran and
// shown in the error dialog. Its menus, keys and context menu come from
// the calculator's command table; it opens, saves and exports assessments
// as the Linux window does. Windows only.

#include <windows.h>

#include <string>
#include <vector>

#include "calculator/WindowCommands.h"
#include "win32/AssessmentFile.h"
#include "win32/Win32CalculatorFace.h"
#include "win32/WindowControls.h"

namespace lightning::win32 {

class CalculatorWindow {
public:
    // Creates the window and its controls, hidden. `title` is the error
    // dialog's caption (the program's name). Throws std::runtime_error with
    // the system's reason when the window cannot be made.
    CalculatorWindow(HINSTANCE instance, std::wstring title);
    ~CalculatorWindow();
    CalculatorWindow(const CalculatorWindow&) = delete;
    CalculatorWindow& operator=(const CalculatorWindow&) = delete;

    // Shows the window with the focus in the first control of the tab
    // order, its text selected; its tool tips are made once it has painted.
    void show(int showCommand);

    // The message loop, to the window's end; the exit code.
    int run();

    HWND handle() const { return controls_.window; }

    // Opens an assessment file, as Open… does once a file is chosen: a
    // bad file shows the error dialog and changes nothing. True when opened.
    bool openFile(const std::string& path);

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    // Enter runs the active button: Reset Values when it has the focus,
    // Compute Risks elsewhere; in a list whose drop-down is open it only
    // closes the drop-down. True when the key was taken.
    bool takeEnter(const MSG& message);

    void createControls();
    void createControl(const ControlSpec& spec);
    HWND createChild(const wchar_t* className, const std::string& text, DWORD style, DWORD extendedStyle,
                     int id, const ControlSpec& spec, const RECT& at = {});
    void makeFonts();
    // `madeInPlace`: the controls were just made where the table puts them
    // at this dpi, lists with their drop-down's reach.
    void placeControls(bool madeInPlace);
    // Where a label stands: a Label at its place, an edit's label beside or
    // above its edit; sized to its text in its font.
    RECT labelPlace(const ControlSpec& spec, const RECT& at, HFONT font, const std::wstring& text) const;
    void addHints();
    // Scroll bars when the client area is smaller than the controls' area.
    void updateScrollBars();
    void scrollTo(int x, int y);
    void scrollBy(int bar, int request);
    // Scrolls the least that shows `control` (or the list it is the field
    // of) whole above the status bar.
    void scrollIntoView(HWND control);
    RECT scaled(const Place& place) const;
    int scaled(int length) const;

    // Shift+F10 or the menu key: the context menu at the focus. True when
    // the key was taken.
    bool takeContextKey(const MSG& message);
    void showContextMenu(POINT screen);

    void computeRisks();
    void resetValues();
    void runCommand(Command command);
    // Before the assessment is closed or replaced: the Save / Discard /
    // Cancel question when it has changes its file lacks. True to go on.
    bool mayDiscard(const std::string& action);
    bool openUnchecked(const std::string& path);
    bool saveTo(const std::string& path);
    void saveChosen();
    void openChosen();
    void exportChosen();
    void printChosen();
    void editDetails();
    // Open Recent: its items made again from the registry's list as the
    // menu opens, greyed when there is none; an item chosen opens its file,
    // or takes a file that is gone off the list.
    void refreshRecent();
    void openRecent(std::size_t place);
    void copyResults();
    void showAbout();
    void showKeyboardShortcuts();
    // What `command` throws is shown in the error dialog; true when it ran
    // through.
    template <typename Work>
    bool runGuarded(Work&& command);
    void showError(const std::string& message);

    HINSTANCE instance_;
    std::wstring title_;
    WindowControls controls_;
    Win32CalculatorFace face_{controls_};
    AssessmentFile file_{face_};
    HMENU contextMenu_ = nullptr;
    HMENU recentParent_ = nullptr;
    UINT recentPlace_ = 0;
    HMENU recentMenu_ = nullptr;
    std::vector<std::string> recentShown_;
    HACCEL accelerators_ = nullptr;
    HWND tooltips_ = nullptr;
    HWND lastFocus_ = nullptr;
    UINT dpi_ = USER_DEFAULT_SCREEN_DPI;
    bool enterTaken_ = false;
    int scrollX_ = 0;
    int scrollY_ = 0;
    HWND focusShown_ = nullptr;
    bool wasDefault_ = true;
};

} // namespace lightning::win32
