// Timings and screenshots of the window on Windows, taken from outside as a
// person meets it (run under Wine on a virtual screen by
// scripts/measure-windows-window and scripts/screenshot-windows):
//
//   window_timing startup RUNS FLOOR.exe PROGRAM.exe
//     Starts the floor (bare_window.exe) and the program in turn, RUNS times
//     each after one start of each that is not counted, and prints one line
//     per start: "floor MS" or "program MS". MS runs from just before
//     CreateProcessW to the moment the process's top-level window of its
//     class is visible, has answered a WM_NULL sent to it (its thread is in
//     its message loop) and neither it nor any of its controls has a part
//     left to paint (GetUpdateRect is false for each): the window is on the
//     screen and drawn whole. Each start is closed (WM_CLOSE) and waited
//     for before the next.
//   window_timing compute RUNS PROGRAM.exe
//     Types the worked example into the window (Thunder Days 30, Length 10,
//     Width 10, Height 5) and clicks Compute Risks RUNS times with BM_CLICK
//     (after 100 clicks not counted). "click" is the time SendMessageW takes:
//     it returns once the click's handler has run, that is once the last
//     control has its new text; "painted" adds a RedrawWindow(RDW_UPDATENOW
//     | RDW_ALLCHILDREN) that has the window paint what the run changed.
//     For comparison it times a WM_NULL sent and answered (any message's
//     floor from another process) and the command sent straight to the
//     window as WM_COMMAND/BN_CLICKED, without the button's press (focus,
//     capture). Before each click the risk's field is emptied (not timed), and the run
//     counts as one only if the click put a figure back into it.
//   window_timing show PROGRAM.exe start|worked
//     Starts the program, waits as "startup" does, for "worked" types the
//     worked example and clicks Compute Risks, waits until all is painted,
//     prints the place of its client area on the screen as "LEFT TOP WIDTH
//     HEIGHT"
//     and leaves the program running.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calculator/Field.h"
#include "platform/windows/WideText.h"
#include "win32/WindowControls.h"

namespace {

using lightning::Field;
using lightning::win32::ControlId;
using lightning::windows::Wide;

constexpr wchar_t FloorClass[] = L"LightningRiskFloor";
constexpr wchar_t ProgramClass[] = L"LightningRiskWindow";

LONGLONG Frequency()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

LONGLONG Now()
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

double Milliseconds(LONGLONG ticks) { return 1000.0 * static_cast<double>(ticks) / static_cast<double>(Frequency()); }

struct Started {
    PROCESS_INFORMATION process{};
    HWND window = nullptr;
};

HWND WindowOf(DWORD processId, const wchar_t* className)
{
    for (HWND window = FindWindowExW(nullptr, nullptr, className, nullptr); window != nullptr;
         window = FindWindowExW(nullptr, window, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId)
            return window;
    }
    return nullptr;
}

BOOL CALLBACK ChildPending(HWND child, LPARAM pending)
{
    if (IsWindowVisible(child) && GetUpdateRect(child, nullptr, FALSE)) {
        *reinterpret_cast<bool*>(pending) = true;
        return FALSE;
    }
    return TRUE;
}

// Whether the window or one of its visible controls still has a part to paint.
bool PaintPending(HWND window)
{
    bool pending = GetUpdateRect(window, nullptr, FALSE) != FALSE;
    if (!pending)
        EnumChildWindows(window, ChildPending, reinterpret_cast<LPARAM>(&pending));
    return pending;
}

// How many starts saw a part still to paint after the window had shown and
// answered: a count of zero in every run would mean GetUpdateRect sees
// nothing across processes here, and the wait for the paint waited for
// nothing. Printed to the standard error.
int StartsWithPaintPending = 0;

void Fail(const char* what)
{
    std::fprintf(stderr, "window_timing: %s\n", what);
    std::exit(2);
}

Started StartAndWait(const std::string& program, const wchar_t* className)
{
    Started started;
    std::wstring commandLine = L"\"" + Wide(program) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started.process))
        Fail("the program does not start");
    const ULONGLONG deadline = GetTickCount64() + 60000;
    bool sawPending = false;
    for (;;) {
        if (GetTickCount64() > deadline)
            Fail("the window did not show and paint within 60 s");
        if (started.window == nullptr)
            started.window = WindowOf(started.process.dwProcessId, className);
        if (started.window != nullptr && IsWindowVisible(started.window)) {
            DWORD_PTR answer = 0;
            if (SendMessageTimeoutW(started.window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer) != 0) {
                if (!PaintPending(started.window))
                    break;
                sawPending = true;
            }
        }
        Sleep(1);
    }
    if (sawPending)
        ++StartsWithPaintPending;
    return started;
}

void Close(Started& started)
{
    PostMessageW(started.window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(started.process.hProcess, 30000) != WAIT_OBJECT_0) {
        TerminateProcess(started.process.hProcess, 1);
        WaitForSingleObject(started.process.hProcess, INFINITE);
    }
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
}

double TimedStart(const std::string& program, const wchar_t* className)
{
    const LONGLONG begin = Now();
    Started started = StartAndWait(program, className);
    const LONGLONG end = Now();
    Close(started);
    return Milliseconds(end - begin);
}

// Whether GetUpdateRect, called from this process, sees a part the window
// has still to paint: the wait for the paint relies on it. A window whose
// thread is awake can paint before the look, so it is asked a few times.
bool UpdateRegionVisibleFromHere(const std::string& program)
{
    Started started = StartAndWait(program, ProgramClass);
    bool seen = false;
    for (int tries = 0; tries < 20 && !seen; ++tries) {
        InvalidateRect(started.window, nullptr, FALSE);
        seen = PaintPending(started.window);
        if (!seen)
            Sleep(50);
    }
    Close(started);
    return seen;
}

int Startup(int runs, const std::string& floor, const std::string& program)
{
    TimedStart(floor, FloorClass); // caches warm, Wine's services up
    if (!UpdateRegionVisibleFromHere(program))
        Fail("GetUpdateRect does not see another process's window to paint: the paint cannot be waited for");
    StartsWithPaintPending = 0;
    for (int run = 0; run < runs; ++run) {
        std::printf("floor %.2f\n", TimedStart(floor, FloorClass));
        std::printf("program %.2f\n", TimedStart(program, ProgramClass));
        std::fflush(stdout);
    }
    std::fprintf(stderr, "starts that had a part left to paint after the window answered: %d of %d\n",
                 StartsWithPaintPending, 2 * runs);
    return 0;
}

HWND Control(HWND window, Field field) { return GetDlgItem(window, ControlId(field)); }

void Type(HWND window, Field field, const wchar_t* text)
{
    SendMessageW(Control(window, field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void TypeWorkedExample(HWND window)
{
    Type(window, Field::ThunderDays, L"30");
    Type(window, Field::Length, L"10");
    Type(window, Field::Width, L"10");
    Type(window, Field::Height, L"5");
}

void PaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

std::wstring TextOf(HWND control)
{
    wchar_t text[256] = {};
    SendMessageW(control, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    return text;
}

void Summary(const char* what, std::vector<double> microseconds)
{
    std::sort(microseconds.begin(), microseconds.end());
    const std::size_t n = microseconds.size();
    double sum = 0;
    for (double value : microseconds)
        sum += value;
    std::printf("%s, %zu runs: median %.1f us, mean %.1f us, p99 %.1f us, max %.1f us\n", what, n,
                microseconds[(n - 1) / 2], sum / static_cast<double>(n), microseconds[(n * 99 + 99) / 100 - 1],
                microseconds.back());
}

int Compute(int runs, const std::string& program)
{
    Started started = StartAndWait(program, ProgramClass);
    HWND window = started.window;
    HWND button = Control(window, Field::ComputeButton);
    HWND risk = Control(window, Field::Risk);
    if (button == nullptr || risk == nullptr)
        Fail("no Compute Risks button or risk field");
    TypeWorkedExample(window);
    for (int i = 0; i < 100; ++i) {
        SendMessageW(button, BM_CLICK, 0, 0);
        PaintNow(window);
    }
    // The floor of any message sent to the window from here: a WM_NULL's
    // round trip, and the Compute Risks command sent as the button's
    // notification (WM_COMMAND, BN_CLICKED) without the button's own press.
    std::vector<double> roundTrip;
    std::vector<double> command;
    const auto notification = MAKEWPARAM(ControlId(Field::ComputeButton), BN_CLICKED);
    for (int run = 0; run < runs; ++run) {
        const LONGLONG begin = Now();
        SendMessageW(window, WM_NULL, 0, 0);
        const LONGLONG answered = Now();
        SendMessageW(window, WM_COMMAND, notification, reinterpret_cast<LPARAM>(button));
        const LONGLONG ran = Now();
        PaintNow(window);
        roundTrip.push_back(1000.0 * Milliseconds(answered - begin));
        command.push_back(1000.0 * Milliseconds(ran - answered));
    }
    Summary("WM_NULL sent to the window and answered", roundTrip);
    Summary("Compute Risks as WM_COMMAND, sent to the handler's return", command);
    std::vector<double> click;
    std::vector<double> painted;
    int unfilled = 0;
    int pendingAfterPaint = 0;
    for (int run = 0; run < runs; ++run) {
        SendMessageW(risk, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        PaintNow(window);
        const LONGLONG begin = Now();
        SendMessageW(button, BM_CLICK, 0, 0);
        const LONGLONG clicked = Now();
        PaintNow(window);
        const LONGLONG drawn = Now();
        if (PaintPending(window))
            ++pendingAfterPaint;
        if (TextOf(risk).empty()) {
            ++unfilled;
            continue;
        }
        click.push_back(1000.0 * Milliseconds(clicked - begin));
        painted.push_back(1000.0 * Milliseconds(drawn - begin));
    }
    std::fprintf(stderr, "risk shown after the runs: %ls; runs that left it empty: %d; runs with a part left to "
                         "paint after RedrawWindow: %d\n",
                 TextOf(risk).c_str(), unfilled, pendingAfterPaint);
    if (click.empty())
        Fail("no run filled the risk's field");
    Summary("Compute Risks, BM_CLICK to the last control updated", click);
    Summary("Compute Risks, BM_CLICK to the window repainted", painted);
    Close(started);
    return 0;
}

int Show(const std::string& program, const std::string& scene)
{
    Started started = StartAndWait(program, ProgramClass);
    if (scene == "worked") {
        TypeWorkedExample(started.window);
        SendMessageW(Control(started.window, Field::ComputeButton), BM_CLICK, 0, 0);
    }
    PaintNow(started.window);
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (PaintPending(started.window) && GetTickCount64() < deadline)
        Sleep(10);
    // The client area: with no window manager on the virtual screen, nobody
    // draws the frame and the title bar, and their place stays black.
    RECT client{};
    GetClientRect(started.window, &client);
    POINT origin{0, 0};
    ClientToScreen(started.window, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, client.right, client.bottom);
    CloseHandle(started.process.hThread);
    CloseHandle(started.process.hProcess);
    return 0;
}

int Runs(const char* text)
{
    const int runs = std::atoi(text);
    if (runs < 1)
        Fail("RUNS must be a whole number of at least 1");
    return runs;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "startup" && argc == 5)
        return Startup(Runs(argv[2]), argv[3], argv[4]);
    if (mode == "compute" && argc == 4)
        return Compute(Runs(argv[2]), argv[3]);
    if (mode == "show" && argc == 4)
        return Show(argv[2], argv[3]);
    std::fprintf(stderr, "usage: window_timing startup RUNS FLOOR.exe PROGRAM.exe\n"
                         "       window_timing compute RUNS PROGRAM.exe\n"
                         "       window_timing show PROGRAM.exe start|worked\n");
    return 2;
}
