// lightning-risk.exe driven from outside, as a person or a screen reader
// meets it: started as its own process, its controls found by class and by
// the label before them, typed into with WM_SETTEXT and clicked with
// BM_CLICK. What it shows is compared with what the same commands give on a
// CalculatorRecord. Windows only (run under Wine on a virtual screen).
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "numtext/RegionalMarks.h"
#include "platform/windows/WideText.h"
#include "win32/WindowControls.h"

namespace {

using lightning::CalculatorRecord;
using lightning::Control;
using lightning::ControlKind;
using lightning::ControlSpec;
using lightning::Field;
using lightning::LabelPosition;
using lightning::ListFields;
using lightning::MainWindowControls;
using lightning::MainWindowSpec;
using lightning::Place;
using lightning::TabChain;
using lightning::TextField;
using lightning::TextFieldCount;
using lightning::windows::Utf8;
using lightning::windows::Wide;
using lightning::win32::ControlId;
using lightning::win32::RadioItemId;

std::string ProgramPath; // lightning-risk.exe, as a Windows path

// Waits for `ready` to hold: the window answers in its own time, so the
// test waits for what it should do, with a deadline only against a hang.
bool WaitFor(const std::function<bool()>& ready)
{
    const ULONGLONG deadline = GetTickCount64() + 60000;
    while (!ready()) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

std::wstring TextOf(HWND window)
{
    // WM_GETTEXT, which the system carries between processes.
    const auto length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const auto copied = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(text.size()),
                                     reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(copied));
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A control's place in its window's client area.
Place PlaceOf(HWND control, HWND window)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

void ExpectPlace(const Place& expected, const Place& actual, const std::string& what)
{
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.width, actual.width) << what;
    EXPECT_EQ(expected.height, actual.height) << what;
}

class WindowDriverTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lightning::LoadRegionalMarks();
        std::wstring commandLine = L"\"" + Wide(ProgramPath) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process_))
            << ProgramPath << ": " << lightning::windows::SystemMessage(GetLastError());
        // The window is found once it shows: it is shown after its controls
        // are made, and FindWindow could return it before.
        ASSERT_TRUE(WaitFor([] {
            window_ = FindWindowW(L"LightningRiskWindow", nullptr);
            DWORD owner = 0;
            if (window_ != nullptr)
                GetWindowThreadProcessId(window_, &owner);
            return window_ != nullptr && owner == process_.dwProcessId && IsWindowVisible(window_);
        })) << "the window never showed";
    }

    static void TearDownTestSuite()
    {
        if (process_.hProcess == nullptr)
            return;
        if (window_ != nullptr)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        // Closing the window ends its loop and the program, with 0.
        EXPECT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    static HWND control(Field field) { return GetDlgItem(window_, ControlId(field)); }

    // The control named by the STATIC label just before it, as a screen
    // reader finds its name.
    static HWND byLabel(std::string_view caption, const wchar_t* className)
    {
        const std::wstring wanted = Wide(caption);
        for (HWND child = GetWindow(window_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) != L"Static" && ClassOf(child) != L"STATIC")
                continue;
            if (TextOf(child) != wanted)
                continue;
            HWND next = GetWindow(child, GW_HWNDNEXT);
            if (next != nullptr && lstrcmpiW(ClassOf(next).c_str(), className) == 0)
                return next;
        }
        return nullptr;
    }

    static void type(TextField field, const std::string& text, CalculatorRecord& record)
    {
        const std::wstring wide = Wide(text);
        SendMessageW(control(field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        record.setText(field, text);
    }

    // A status panel's text, read through a buffer in the window's process:
    // SB_GETTEXT writes where its pointer points, in the receiver's memory.
    static std::string panelText(int panel)
    {
        HWND bar = control(Field::StatusBar);
        HANDLE target = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE,
                                    process_.dwProcessId);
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
        return Utf8(text);
    }

    static GUITHREADINFO threadInfo()
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info;
    }

    // The error dialog: a visible dialog-class window of the program's thread.
    static HWND errorDialog()
    {
        HWND found = nullptr;
        EnumThreadWindows(
            process_.dwThreadId,
            [](HWND candidate, LPARAM result) -> BOOL {
                if (ClassOf(candidate) == L"#32770" && IsWindowVisible(candidate)) {
                    *reinterpret_cast<HWND*>(result) = candidate;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&found));
        return found;
    }

    static std::string dialogMessage(HWND dialog)
    {
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
                return Utf8(TextOf(child));
        }
        return {};
    }

    // Every text, tick, list and panel the window shows against the record.
    static void expectShows(const CalculatorRecord& record)
    {
        for (int i = 0; i < TextFieldCount; ++i) {
            const auto field = static_cast<TextField>(i);
            EXPECT_EQ(Utf8(TextOf(control(field))), record[field]) << Control(field).name;
        }
        for (const Field list : ListFields) {
            EXPECT_EQ(SendMessageW(control(list), CB_GETCURSEL, 0, 0), record.listIndex(list)) << Control(list).name;
            EXPECT_EQ(Utf8(TextOf(control(list))), record.listText(list)) << Control(list).name;
        }
        EXPECT_EQ(SendMessageW(control(Field::UseMeasurements), BM_GETCHECK, 0, 0) == BST_CHECKED,
                  record.useMeasurements());
        for (int item = 0; item < 2; ++item) {
            EXPECT_EQ(SendMessageW(GetDlgItem(window_, RadioItemId(item)), BM_GETCHECK, 0, 0) == BST_CHECKED,
                      record.experimentalValuesIndex() == item);
        }
        EXPECT_EQ(panelText(0), record.panels[0]);
        EXPECT_EQ(panelText(1), record.panels[1]);
    }

    static PROCESS_INFORMATION process_;
    static HWND window_;
};

PROCESS_INFORMATION WindowDriverTest::process_{};
HWND WindowDriverTest::window_ = nullptr;

TEST_F(WindowDriverTest, EveryControlStandsWhereTheControlTablePlacesIt)
{
    const lightning::WindowSpec& spec = MainWindowSpec();
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, spec.frame.width);
    EXPECT_EQ(client.bottom, spec.frame.height);
    EXPECT_EQ(Utf8(TextOf(window_)), spec.caption);

    for (const ControlSpec& row : MainWindowControls()) {
        const std::string name(row.name);
        HWND found = control(row.id);
        ASSERT_NE(found, nullptr) << name;
        Place expected = row.place;
        if (row.parent) {
            expected.left += Control(*row.parent).place.left;
            expected.top += Control(*row.parent).place.top;
        }
        const Place actual = PlaceOf(found, window_);
        switch (row.kind) {
        case ControlKind::Label:
            // Its size is its text's.
            EXPECT_EQ(actual.left, expected.left) << name;
            EXPECT_EQ(actual.top, expected.top) << name;
            EXPECT_EQ(Utf8(TextOf(found)), row.caption) << name;
            break;
        case ControlKind::LabeledEdit: {
            EXPECT_EQ(byLabel(row.caption, L"Edit"), found) << name << " by its label";
            ExpectPlace(expected, actual, name);
            const Place label = PlaceOf(GetWindow(found, GW_HWNDPREV), window_);
            const bool left = row.labelPosition == LabelPosition::Left;
            EXPECT_EQ(label.left, left ? expected.left - label.width - spec.labelSpacing : expected.left) << name;
            EXPECT_EQ(label.top, left ? expected.top + (expected.height - label.height) / 2
                                      : expected.top - label.height - spec.labelSpacing)
                << name;
            break;
        }
        case ControlKind::ComboBox:
            // Its field is no lower than the table's; the system may keep it
            // higher for its font (Wine keeps 23 pixels for 21).
            EXPECT_EQ(ClassOf(found), L"ComboBox") << name;
            EXPECT_EQ(actual.left, expected.left) << name;
            EXPECT_EQ(actual.top, expected.top) << name;
            EXPECT_EQ(actual.width, expected.width) << name;
            EXPECT_GE(actual.height, expected.height) << name;
            break;
        case ControlKind::RadioGroup:
            ExpectPlace(expected, actual, name);
            for (int item = 0; item < 2; ++item) {
                const Place wanted{expected.left + spec.radioItem.left,
                                   expected.top + spec.radioItem.top + item * spec.radioItem.height,
                                   spec.radioItem.width, spec.radioItem.height};
                HWND button = GetDlgItem(window_, RadioItemId(item));
                ExpectPlace(wanted, PlaceOf(button, window_), name + " item " + std::to_string(item));
                EXPECT_EQ(Utf8(TextOf(button)), row.items[static_cast<std::size_t>(item)]);
            }
            break;
        case ControlKind::StatusBar:
            // Along the client area's bottom edge at its full width; its
            // height is the table's or what its font needs.
            EXPECT_EQ(ClassOf(found), L"msctls_statusbar32") << name;
            EXPECT_EQ(actual.left, 0) << name;
            EXPECT_EQ(actual.width, client.right) << name;
            EXPECT_EQ(actual.top + actual.height, client.bottom) << name;
            EXPECT_GE(actual.height, expected.height) << name;
            break;
        case ControlKind::GroupBox:
        case ControlKind::CheckBox:
        case ControlKind::BitBtn:
        case ControlKind::Button:
            EXPECT_EQ(Utf8(TextOf(found)), row.caption) << name;
            ExpectPlace(expected, actual, name);
            break;
        }
    }
}

TEST_F(WindowDriverTest, TabVisitsTheControlsInTheTableOrder)
{
    std::vector<HWND> expected;
    for (const Field field : TabChain(MainWindowControls()))
        expected.push_back(field == Field::ExperimentalValues ? GetDlgItem(window_, RadioItemId(0)) : control(field));
    std::vector<HWND> visited{expected.front()};
    for (std::size_t i = 1; i < expected.size() + 1; ++i)
        visited.push_back(GetNextDlgTabItem(window_, visited.back(), FALSE));
    expected.push_back(expected.front()); // and round again
    EXPECT_EQ(visited, expected);
    // At the start the focus is in the first of them.
    EXPECT_EQ(threadInfo().hwndFocus, expected.front());
}

TEST_F(WindowDriverTest, TheWorkedExampleShowsWhatTheCommandsGiveOnARecord)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    expectShows(record);

    type(TextField::ThunderDays, "30", record);
    type(TextField::Length, "10", record);
    type(TextField::Width, "10", record);
    type(TextField::Height, "5", record);
    SendMessageW(control(Field::ComputeButton), BM_CLICK, 0, 0);
    lightning::ComputeRisks(record, marks);

    expectShows(record);
    // The figures a person reads off the window after this example.
    if (marks.decimal == ".") {
        EXPECT_EQ(Utf8(TextOf(control(TextField::Risk))), "0.00001415");
    }
    EXPECT_EQ(panelText(0), "Lightning Rod or Dissipator unneeded, but optional!");
}

TEST_F(WindowDriverTest, AnErrorShowsTheErrorDialogAndTheFocusComesBack)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    for (int i = 0; i < TextFieldCount; ++i) {
        const auto field = static_cast<TextField>(i);
        record.setText(field, Utf8(TextOf(control(field))));
    }
    record.panels = {panelText(0), panelText(1)};
    type(TextField::Height, "x", record);
    const std::optional<std::string> error = lightning::TryComputeRisks(record, marks);
    ASSERT_TRUE(error.has_value());

    HWND focus = threadInfo().hwndFocus;
    ASSERT_NE(focus, nullptr);
    // Enter runs Compute Risks from anywhere but Reset Values.
    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = errorDialog()) != nullptr; })) << "no error dialog";
    EXPECT_EQ(Utf8(TextOf(dialog)), "lightning-risk");
    EXPECT_EQ(dialogMessage(dialog), *error);
    EXPECT_EQ(dialogMessage(dialog), "'x' is not a valid floating point value.");

    HWND inDialog = threadInfo().hwndFocus;
    PostMessageW(inDialog != nullptr ? inDialog : dialog, WM_KEYDOWN, VK_RETURN, 1);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); })) << "the dialog stayed";
    ASSERT_TRUE(WaitFor([&] { return threadInfo().hwndFocus == focus; })) << "the focus did not come back";
    // What the run wrote before its error stays.
    expectShows(record);
}

TEST_F(WindowDriverTest, ResetValuesPutsTheZeroTextIntoTheLightningInputs)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    const std::string zero = lightning::ZeroText(marks);
    for (int i = 0; i < TextFieldCount; ++i) {
        const auto field = static_cast<TextField>(i);
        record.setText(field, Utf8(TextOf(control(field))));
    }
    record.panels = {panelText(0), panelText(1)};
    type(TextField::ThunderDays, "12", record);
    type(TextField::ThundersPerYear, "7", record);
    type(TextField::AreaSize, "3", record);
    type(TextField::Density, "4", record);
    SendMessageW(control(Field::UseMeasurements), BM_SETCHECK, BST_CHECKED, 0);
    record.setUseMeasurements(true);

    SendMessageW(control(Field::ResetButton), BM_CLICK, 0, 0);
    lightning::ResetValues(record, marks);

    for (const TextField field : {TextField::ThunderDays, TextField::ThundersPerYear, TextField::AreaSize,
                                  TextField::Density}) {
        EXPECT_EQ(Utf8(TextOf(control(field))), zero) << Control(field).name;
        EXPECT_EQ(Utf8(TextOf(control(field))), record[field]) << Control(field).name;
    }
    EXPECT_EQ(SendMessageW(control(Field::UseMeasurements), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    expectShows(record);
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s lightning-risk.exe\n", argv[0]);
        return 2;
    }
    // A path of the build machine's ("/work/...") is one of Wine's drive Z:.
    ProgramPath = argv[1];
    if (!ProgramPath.empty() && ProgramPath.front() == '/') {
        std::replace(ProgramPath.begin(), ProgramPath.end(), '/', '\\');
        ProgramPath = "Z:" + ProgramPath;
    }
    return RUN_ALL_TESTS();
}
