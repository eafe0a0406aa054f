#pragma once

// What the programs that drive lightning-risk.exe from outside share:
// waiting for the window to do something, and reading a window's text the
// way another process can. Windows only.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>

#include "platform/windows/WideText.h"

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

// A status bar panel's text in another process, read through a buffer in
// that process: SB_GETTEXT writes where its pointer points, in the
// receiver's memory.
inline std::string PanelText(HWND bar, DWORD processId, int panel)
{
    HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (target == nullptr)
        return "(cannot open the window's process)";
    constexpr std::size_t capacity = 1024;
    void* remote = VirtualAllocEx(target, nullptr, capacity * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE);
    std::wstring text(capacity, L'\0');
    if (remote != nullptr) {
        const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
        SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(remote));
        SIZE_T read = 0;
        ReadProcessMemory(target, remote, text.data(), capacity * sizeof(wchar_t), &read);
        text.resize(std::min<std::size_t>(length, capacity - 1));
        VirtualFreeEx(target, remote, 0, MEM_RELEASE);
    }
    CloseHandle(target);
    return lightning::windows::Utf8(text);
}

} // namespace lightning::win32::test
