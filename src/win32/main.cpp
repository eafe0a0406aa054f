// lightning-risk.exe: the calculator's window on Windows.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <exception>
#include <string>
#include <vector>

#include "app/ApplicationTitle.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "platform/ProgramArguments.h"
#include "platform/windows/WideText.h"
#include "win32/CalculatorWindow.h"

namespace {

// The program's name as the title of its error dialogs: "lightning-risk"
// for ...\lightning-risk.exe, as the Qt shell names itself.
std::wstring ProgramTitle()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return L"lightning-risk";
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const auto slash = path.find_last_of(L"\\/");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    return lightning::windows::Wide(lightning::ApplicationTitle(lightning::windows::Utf8(name)));
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    // 1. The floating-point environment; 2. the regional marks, before
    //    anything reads or writes a number; 3. the window, then its loop.
    lightning::ResetFloatingPoint();
    lightning::LoadRegionalMarks();
    const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    // The window's thread a single-threaded apartment: the drawn button's
    // object for assistive technology is handed through COM to the screen
    // reader's process, and its calls come back through this loop.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring title = ProgramTitle();
    try {
        lightning::win32::CalculatorWindow window(instance, title);
        window.show(showCommand);
        // `lightning-risk.exe FILE` opens the file, as Open… would.
        const std::vector<std::string> arguments = lightning::ProgramArguments(0, nullptr);
        if (!arguments.empty())
            window.openFile(arguments.front());
        const int ended = window.run();
        if (SUCCEEDED(com))
            CoUninitialize();
        return ended;
    } catch (const std::exception& error) {
        // Only an error before the loop runs gets here: the loop's own are
        // shown where their command ran.
        MessageBoxW(nullptr, lightning::windows::Wide(error.what()).c_str(), L"Application Error",
                    MB_OK | MB_ICONERROR);
        return 1;
    }
}
