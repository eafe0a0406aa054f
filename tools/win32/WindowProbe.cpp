// What the window shows once it has opened, for tests that start it from
// outside without a handle of their own (through a file's association):
//
//   window_probe inputs
//     Waits up to 60 s for the calculator's window (of any process) to
//     show, prints its title and its inputs, one a line, then closes it
//     (WM_CLOSE) and waits for its process to end:
//       title<TAB>TEXT
//       NAME<TAB>TEXT              an input's text ("thunder-days")
//       NAME<TAB>true|false        a tick
//       NAME<TAB>INDEX<TAB>TEXT    a list: the item chosen and its field's text
//       closed<TAB>EXIT-CODE
//     Texts are UTF-8. Exit status 0 when all of it was done, 2 otherwise.
#include <windows.h>

#include <cstdio>
#include <string>

#include "calculator/InputFields.h"
#include "platform/windows/WideText.h"
#include "win32/WindowControls.h"

namespace {

using lightning::InputField;
using lightning::InputKind;
using lightning::windows::Utf8;
using lightning::win32::ControlId;
using lightning::win32::RadioItemId;

std::string TextOf(HWND window)
{
    // WM_GETTEXT, which the system carries between processes.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return Utf8(text);
}

bool Checked(HWND button) { return SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

int Fail(const char* what)
{
    std::fprintf(stderr, "window_probe: %s\n", what);
    return 2;
}

int Inputs()
{
    HWND window = nullptr;
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while ((window = FindWindowW(L"LightningRiskWindow", nullptr)) == nullptr || !IsWindowVisible(window)) {
        if (GetTickCount64() > deadline)
            return Fail("no window showed within 60 s");
        Sleep(20);
    }
    // A sent message is answered once the window's thread is in its loop,
    // after its start has opened the file.
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &answer) == 0)
        return Fail("the window does not answer");
    std::printf("title\t%s\n", TextOf(window).c_str());
    for (const InputField& field : lightning::InputFields()) {
        HWND control = GetDlgItem(window, ControlId(field.field));
        switch (field.kind) {
        case InputKind::Text:
            std::printf("%s\t%s\n", std::string(field.name).c_str(), TextOf(control).c_str());
            break;
        case InputKind::Flag: {
            // The radio group's item 1 is the tick "abstract values".
            const bool ticked = field.field == lightning::Field::ExperimentalValues
                                    ? Checked(GetDlgItem(window, RadioItemId(1)))
                                    : Checked(control);
            std::printf("%s\t%s\n", std::string(field.name).c_str(), ticked ? "true" : "false");
            break;
        }
        case InputKind::List:
            std::printf("%s\t%d\t%s\n", std::string(field.name).c_str(),
                        static_cast<int>(SendMessageW(control, CB_GETCURSEL, 0, 0)), TextOf(control).c_str());
            break;
        }
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (process == nullptr)
        return Fail("the window's process cannot be opened");
    PostMessageW(window, WM_CLOSE, 0, 0);
    const bool ended = WaitForSingleObject(process, 30000) == WAIT_OBJECT_0;
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    if (!ended)
        return Fail("the window did not close within 30 s");
    std::printf("closed\t%lu\n", code);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string(argv[1]) == "inputs")
        return Inputs();
    std::fprintf(stderr, "usage: window_probe inputs\n");
    return 2;
}
