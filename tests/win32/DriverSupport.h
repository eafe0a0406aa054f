#pragma once

// What the programs that drive lightning-risk.exe from outside share:
// waiting for the window to do something, and reading a window's text the
// way another process can. Windows only.
#include <windows.h>

#include <functional>
#include <string>

namespace lightning::win32::test {

// Waits for `ready` to hold: the window answers in its own time, so a test
// waits for what it should do, with a deadline only against a hang.
inline bool WaitFor(const std::function<bool()>& ready)
{
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!ready()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

// WM_GETTEXT, which the system carries between processes.
inline std::wstring TextOf(HWND window)
{
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

} // namespace lightning::win32::test
