// lightning-risk.exe driven from outside, as a person or a screen reader
// meets it: started as its own process, its controls found by class and by
// the label before them, typed into with WM_SETTEXT and clicked with
// BM_CLICK. What it shows is compared with what the same commands give on a
// CalculatorRecord. Windows only (run under Wine on a virtual screen).
#include <windows.h>

#include <commctrl.h>
#include <oleacc.h>
#include <uxtheme.h>
#include <vssym32.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DriverSupport.h"
#include "calculator/Assessment.h"
#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "calculator/RunListing.h"
#include "calculator/WindowCommands.h"
#include "model/FactorTables.h"
#include "platform/WholeFile.h"
#include "numtext/RegionalMarks.h"
#include "platform/windows/WideText.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "win32/ReportPrinting.h"
#include "win32/DetailsDialog.h"
#include "win32/RecentFiles.h"
#include "win32/WindowControls.h"
#include "win32/WindowMenu.h"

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
using lightning::win32::CommandId;
using lightning::win32::ControlId;
using lightning::win32::RadioItemId;
using lightning::win32::test::PanelText;
using lightning::win32::test::TextOf;
using lightning::win32::test::WaitFor;

// Set once in main before the tests run and only read afterwards. Both fixtures put it between
// quotes on the command line, so a path with spaces stays one argument.
std::string ProgramPath; // lightning-risk.exe, as a Windows path

// The buffer starts zeroed, so a window that has already gone gives an empty name, which matches
// no class the tests look for, instead of leaving garbage to compare.
std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// A visible top-level window of `thread` of the class `className` (a class
// name is the same in any letter case), or none.
HWND ShownWindowOfClass(DWORD thread, const wchar_t* className)
{
    // A lambda can be passed as a Win32 callback only when it captures nothing. The class name and
    // the result therefore travel in this struct, whose address goes through the LPARAM.
    struct Search {
        const wchar_t* className;
        HWND found = nullptr;
    } search{className};
    EnumThreadWindows(
        thread,
        [](HWND candidate, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            // Returning TRUE goes on to the next window and FALSE stops at the first match. Hidden
            // windows are passed over because a window of the right class can exist before it is
            // shown or after it is put away. The result of EnumThreadWindows is not used, since
            // stopping early makes it FALSE as well.
            if (lstrcmpiW(ClassOf(candidate).c_str(), search.className) != 0 || !IsWindowVisible(candidate))
                return TRUE;
            search.found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// A control's place in its window's client area.
Place PlaceOf(HWND control, HWND window)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    // A RECT is laid out as two POINTs, so a count of 2 maps both corners from the screen at once.
    // With the client area's origin at (100, 200), a control at (110, 230)-(210, 251) becomes (10,
    // 30)-(110, 51), which is returned as left 10, top 30, width 100, height 21.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// The four sides are compared apart, so a failure says which one is off, and `what` names the
// control. These are EXPECTs: the caller goes on to the next control.
void ExpectPlace(const Place& expected, const Place& actual, const std::string& what)
{
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.width, actual.width) << what;
    EXPECT_EQ(expected.height, actual.height) << what;
}

// One process serves the whole suite, so what a test types stays for the next one. The order in
// which the tests stand matters: the tab test needs the focus where the program first put it, and
// the worked example needs the start values. Later tests copy the window's texts into their record
// before they begin.
class WindowDriverTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Regional marks are loaded in the test's own process too. The records are run here with
        // CurrentRegionalMarks, and their texts are compared with those of the program.
        lightning::LoadRegionalMarks();
        // Kept in a modifiable string because CreateProcessW may write into the command line
        // buffer it is given.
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
            // FindWindowW searches the whole desktop, so a window of the same class may belong to
            // another running copy. Comparing the owner's process id ties the handle to the
            // process started above, and the condition is tried again until that window is visible
            // too.
            return window_ != nullptr && owner == process_.dwProcessId && IsWindowVisible(window_);
        })) << "the window never showed";
    }

    static void TearDownTestSuite()
    {
        // A null handle means no process was started, so there is nothing to close or wait for.
        if (process_.hProcess == nullptr)
            return;
        if (window_ != nullptr)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        // Closing the window ends its loop and the program, with 0.
        EXPECT_EQ(WaitForSingleObject(process_.hProcess, 60000), WAIT_OBJECT_0);
        // Starts as 1 so that a failed GetExitCodeProcess cannot pass for the exit code 0 that is
        // expected.
        DWORD code = 1;
        GetExitCodeProcess(process_.hProcess, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    // GetDlgItem looks among the window's direct children by id, so this gives null when the
    // control is absent. The edit inside a combo box is not reached this way; the combo box itself
    // is.
    static HWND control(Field field) { return GetDlgItem(window_, ControlId(field)); }

    // The control named by the STATIC label just before it, as a screen
    // reader finds its name.
    static HWND byLabel(std::string_view caption, const wchar_t* className)
    {
        // The walk follows the sibling order, the same order in which a label precedes its
        // control. A caption that matches but is followed by another class does not end the
        // search, so a label with the same text further on can still lead to the control. Null
        // means no such pair was found.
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

    // Makes the same change in the window and in the record, which keeps the two comparable.
    // WM_SETTEXT is sent, not posted: the system carries the string to the other process, and the
    // control has taken it by the time the call returns.
    static void type(TextField field, const std::string& text, CalculatorRecord& record)
    {
        const std::wstring wide = Wide(text);
        SendMessageW(control(field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        record.setText(field, text);
    }

    static std::string panelText(int panel)
    {
        // Reading a status bar panel fills a buffer by pointer, and the system does not carry that
        // pointer across processes as it does for WM_GETTEXT. The helper is therefore given the
        // process id as well as the control.
        return PanelText(control(Field::StatusBar), process_.dwProcessId, panel);
    }

    static GUITHREADINFO threadInfo()
    {
        // GetFocus tells only about the calling thread's own input queue, so the focus of the
        // program is asked for by its thread id. cbSize must be set or the call fails; the zeroed
        // struct then leaves hwndFocus null, which the tests check or wait out.
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info;
    }

    // The error dialog: a visible dialog-class window of the program's thread.
    static HWND errorDialog()
    {
        // Message boxes and common dialogs share this system class, so the result is whichever
        // dialog is showing. Tests check its title or text to know which one they met.
        return ShownWindowOfClass(process_.dwThreadId, L"#32770");
    }

    static std::string dialogMessage(HWND dialog)
    {
        // Gives the first static that has text. Statics without any, such as one that holds an
        // icon, are passed over, and an empty string means there was no message.
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
                return Utf8(TextOf(child));
        }
        return {};
    }

    // Every text, tick, list and panel the window shows against the record.
    static void expectShows(const CalculatorRecord& record)
    {
        // The enumerators from 0 up to TextFieldCount stand for the text fields, so a cast from
        // the counter visits each of them once. SendMessage-based reads wait for the program's
        // thread, so they see the state after messages sent before.
        for (int i = 0; i < TextFieldCount; ++i) {
            const auto field = static_cast<TextField>(i);
            EXPECT_EQ(Utf8(TextOf(control(field))), record[field]) << Control(field).name;
        }
        // Both the chosen index and the visible text are compared: a list whose field shows the
        // right words without having the item chosen differs in the index alone.
        for (const Field list : ListFields) {
            EXPECT_EQ(SendMessageW(control(list), CB_GETCURSEL, 0, 0), record.listIndex(list)) << Control(list).name;
            EXPECT_EQ(Utf8(TextOf(control(list))), record.listText(list)) << Control(list).name;
        }
        EXPECT_EQ(SendMessageW(control(Field::UseMeasurements), BM_GETCHECK, 0, 0) == BST_CHECKED,
                  record.useMeasurements());
        // Each button is compared with the one index of the record. Index 0 wants the first ticked
        // and the second clear, index 1 the reverse, so two ticks or none would fail.
        for (int item = 0; item < 2; ++item) {
            EXPECT_EQ(SendMessageW(GetDlgItem(window_, RadioItemId(item)), BM_GETCHECK, 0, 0) == BST_CHECKED,
                      record.experimentalValuesIndex() == item);
        }
        EXPECT_EQ(panelText(0), record.panels[0]);
        EXPECT_EQ(panelText(1), record.panels[1]);
    }

    // Static because SetUpTestSuite runs once without a test object, while gtest makes a new
    // fixture object for each test.
    static PROCESS_INFORMATION process_;
    static HWND window_;
};

PROCESS_INFORMATION WindowDriverTest::process_{};
HWND WindowDriverTest::window_ = nullptr;

TEST_F(WindowDriverTest, EveryControlStandsWhereTheControlTablePlacesIt)
{
    const lightning::WindowSpec& spec = MainWindowSpec();
    // The table's frame size is that of the client area, without caption, menu or borders.
    // GetClientRect always gives 0 for left and top, so right and bottom are the width and the
    // height.
    RECT client{};
    GetClientRect(window_, &client);
    EXPECT_EQ(client.right, spec.frame.width);
    EXPECT_EQ(client.bottom, spec.frame.height);
    EXPECT_EQ(Utf8(TextOf(window_)), spec.caption);

    for (const ControlSpec& row : MainWindowControls()) {
        const std::string name(row.name);
        HWND found = control(row.id);
        ASSERT_NE(found, nullptr) << name;
        // A row with a parent holds its place relative to that parent, while PlaceOf measures from
        // the window. With a parent at (8, 16), a row at (10, 20) is expected at (18, 36). One
        // level is added, from the parent's own row.
        Place expected = row.place;
        if (row.parent) {
            expected.left += Control(*row.parent).place.left;
            expected.top += Control(*row.parent).place.top;
        }
        const Place actual = PlaceOf(found, window_);
        // What can be held to the table depends on the kind: labels and the status bar take their
        // size from the text or the font, and a combo box may be higher, so these are compared in
        // part. The other kinds must match on all four sides.
        switch (row.kind) {
        case ControlKind::Label:
            // Its size is its text's.
            EXPECT_EQ(actual.left, expected.left) << name;
            EXPECT_EQ(actual.top, expected.top) << name;
            EXPECT_EQ(Utf8(TextOf(found)), row.caption) << name;
            break;
        case ControlKind::LabeledEdit: {
            // The edit is reached in two ways, by its id and by the label before it, and both must
            // give the same handle. A label created in the wrong order would still look right on
            // screen but fail here.
            EXPECT_EQ(byLabel(row.caption, L"Edit"), found) << name << " by its label";
            ExpectPlace(expected, actual, name);
            const Place label = PlaceOf(GetWindow(found, GW_HWNDPREV), window_);
            const bool left = row.labelPosition == LabelPosition::Left;
            // A label on the left ends labelSpacing before the edit and is centred on its height;
            // otherwise it stands above, flush with the edit's left side. For an edit at left 120,
            // top 50, height 21, with a label of 70 by 13 and a spacing of 3, that gives (47, 54)
            // on the left or (120, 34) above.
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
                // Items are placed from the group's corner and stacked by their height. With the
                // group's top at 100, an item offset of 16 and a height of 20, item 0 is expected
                // at 116 and item 1 at 136. The buttons are looked up as children of the window,
                // not of the group box, so the group's place has to be added here.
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
    // A radio group's frame does not take the focus, so its first button stands for it in the
    // expected order.
    std::vector<HWND> expected;
    for (const Field field : TabChain(MainWindowControls()))
        expected.push_back(field == Field::ExperimentalValues ? GetDlgItem(window_, RadioItemId(0)) : control(field));
    std::vector<HWND> visited{expected.front()};
    // With n controls this takes n steps, one more than needed to reach the last, so the final
    // step must come back to the first. For three controls the visited list is first, second,
    // third, first, which is why the expected list gets its front appended too.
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
    // The window is compared before anything is typed. This holds because no test above changes a
    // control; a test that types must not be put before this one.
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    expectShows(record);

    type(TextField::ThunderDays, "30", record);
    type(TextField::Length, "10", record);
    type(TextField::Width, "10", record);
    type(TextField::Height, "5", record);
    // BM_CLICK is sent, so the call returns once the program has handled the click. The results
    // can be read straight away, without waiting.
    SendMessageW(control(Field::ComputeButton), BM_CLICK, 0, 0);
    lightning::ComputeRisks(record, marks);

    expectShows(record);
    // The figures a person reads off the window after this example.
    if (marks.decimal == ".") {
        // The literal has a point in it, so it is checked only where the decimal mark is a point.
        // Under other marks the comparison with the record above still covers the figure.
        EXPECT_EQ(Utf8(TextOf(control(TextField::Risk))), "0.00001415");
    }
    EXPECT_EQ(panelText(0), "Lightning Rod or Dissipator unneeded, but optional!");
}

TEST_F(WindowDriverTest, TheMouseOverAControlShowsItsHint)
{
    // The tool tip window is the window's thread's, of the system's class.
    const auto shownTip = [] {
        // A tool tip window can exist while hidden, so being visible is what counts as a tip being
        // shown.
        return ShownWindowOfClass(process_.dwThreadId, TOOLTIPS_CLASSW);
    };
    const auto moveTo = [](POINT at) {
        const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
        const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
        const int width = std::max(1, GetSystemMetrics(SM_CXVIRTUALSCREEN) - 1);
        const int height = std::max(1, GetSystemMetrics(SM_CYVIRTUALSCREEN) - 1);
        // Absolute mouse input does not take pixels but a range from 0 to 65535 across the whole
        // virtual desktop. On a desktop that starts at 0 and is 1024 wide, x = 512 gives 512 *
        // 65535 / 1023 = 32799. The LL keeps the product from overflowing 32 bits, and the floor
        // of 1 above keeps the division from being by zero.
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dx = static_cast<LONG>((at.x - left) * 65535LL / width);
        move.mi.dy = static_cast<LONG>((at.y - top) * 65535LL / height);
        move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
        // SendInput returns how many events it put into the input stream, so anything but 1 means
        // the mouse was not moved and the caller's assertion stops the test.
        return SendInput(1, &move, sizeof move) == 1;
    };
    // An edit with a hint of its own, a list (its hint is its table's) and
    // a button, each with the mouse resting on its middle.
    for (const Field field : {Field::Height, ListFields[0], Field::ComputeButton}) {
        const ControlSpec& spec = Control(field);
        // The hint is looked for in steps: a list takes the one of its list table, another control
        // its own, and an empty result falls back to the hint of the whole window.
        std::string_view hint = spec.list != nullptr ? spec.list->hint : spec.hint;
        if (hint.empty())
            hint = MainWindowSpec().hint;
        SCOPED_TRACE(spec.name);
        RECT place{};
        ASSERT_TRUE(GetWindowRect(control(field), &place));
        const POINT middle{(place.left + place.right) / 2, (place.top + place.bottom) / 2};
        ASSERT_TRUE(moveTo(middle));
        // Resting: the tip comes after the system's delay, and shows this
        // control's text (the last one's may still show a moment).
        ASSERT_TRUE(WaitFor([&] {
            HWND tip = shownTip();
            return tip != nullptr && TextOf(tip) == Wide(hint);
        })) << "no tip with \"" << hint << "\"";
    }
    // Away from the window, the tip goes.
    RECT frame{};
    GetWindowRect(window_, &frame);
    ASSERT_TRUE(moveTo({frame.right + 40, frame.bottom + 40}));
    EXPECT_TRUE(WaitFor([&] { return shownTip() == nullptr; })) << "the tip stayed";
}

TEST_F(WindowDriverTest, AnErrorShowsTheErrorDialogAndTheFocusComesBack)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    // The shared window holds what earlier tests typed and computed, so the record takes over its
    // texts and panels first. The lists, the tick and the radio choice come from AtStart, as no
    // test above sets them.
    for (int i = 0; i < TextFieldCount; ++i) {
        const auto field = static_cast<TextField>(i);
        record.setText(field, Utf8(TextOf(control(field))));
    }
    record.panels = {panelText(0), panelText(1)};
    type(TextField::Height, "x", record);
    // Runs the same failing command on the record. It yields the message to expect, and it also
    // leaves in the record whatever the run wrote before it stopped, which is compared with the
    // window at the end.
    const std::optional<std::string> error = lightning::TryComputeRisks(record, marks);
    ASSERT_TRUE(error.has_value());

    // The focus is kept so that its return can be checked. The key below is posted, not sent: it
    // has to pass through the program's message loop, where Enter is turned into a command, and a
    // sent message could not return while a modal dialog was open.
    HWND focus = threadInfo().hwndFocus;
    ASSERT_NE(focus, nullptr);
    // Enter runs Compute Risks from anywhere but Reset Values.
    PostMessageW(focus, WM_KEYDOWN, VK_RETURN, 1);
    HWND dialog = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (dialog = errorDialog()) != nullptr; })) << "no error dialog";
    EXPECT_EQ(Utf8(TextOf(dialog)), "lightning-risk");
    EXPECT_EQ(dialogMessage(dialog), *error);
    // The message is compared with the record's and with the literal text. The first shows that
    // both sides agree, the second that what they agree on is the wording a person should read.
    EXPECT_EQ(dialogMessage(dialog), "'x' is not a valid floating point value.");

    // The dialog may have given the focus to its button. The key goes there, or to the dialog
    // itself when no focus is reported.
    HWND inDialog = threadInfo().hwndFocus;
    PostMessageW(inDialog != nullptr ? inDialog : dialog, WM_KEYDOWN, VK_RETURN, 1);
    // A hidden dialog counts as gone, since its handle may stay valid for a moment after it leaves
    // the screen.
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
    // Four inputs are given values other than zero, so a reset that left one of them alone would
    // show. type writes both sides, which keeps the record in step before the two commands are
    // compared.
    type(TextField::ThunderDays, "12", record);
    type(TextField::ThundersPerYear, "7", record);
    type(TextField::AreaSize, "3", record);
    type(TextField::Density, "4", record);
    // BM_SETCHECK changes the tick without the notification a click would send, so the program is
    // not told of it. The record is set by hand to match.
    SendMessageW(control(Field::UseMeasurements), BM_SETCHECK, BST_CHECKED, 0);
    record.setUseMeasurements(true);

    SendMessageW(control(Field::ResetButton), BM_CLICK, 0, 0);
    lightning::ResetValues(record, marks);

    for (const TextField field : {TextField::ThunderDays, TextField::ThundersPerYear, TextField::AreaSize,
                                  TextField::Density}) {
        // Compared with the zero text as well as with the record: if the command did nothing on
        // either side, the two would still agree with each other.
        EXPECT_EQ(Utf8(TextOf(control(field))), zero) << Control(field).name;
        EXPECT_EQ(Utf8(TextOf(control(field))), record[field]) << Control(field).name;
    }
    EXPECT_EQ(SendMessageW(control(Field::UseMeasurements), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    expectShows(record);
}

TEST_F(WindowDriverTest, TheWindowHasAMenuBarMadeFromTheCommandTable)
{
    // Under Wine a menu is its process's own: the window's is seen from
    // here only as being there, and the bar it is made by is read here.
    EXPECT_NE(GetMenu(window_), nullptr);
    // The command greyed here is the one whose items must come out greyed in the bar, and no other
    // item may be.
    const lightning::Command greyed[] = {lightning::Command::PrintReport};
    // This bar is made in the test's process and is attached to no window, so no window destroys
    // it. The test does so at its end, and the submenus go with it.
    HMENU bar = lightning::win32::MakeMenuBar(greyed);
    ASSERT_NE(bar, nullptr);
    const auto menus = lightning::WindowMenuTable();
    ASSERT_EQ(GetMenuItemCount(bar), static_cast<int>(menus.size()));
    for (std::size_t m = 0; m < menus.size(); ++m) {
        wchar_t title[64] = {};
        GetMenuStringW(bar, static_cast<UINT>(m), title, 64, MF_BYPOSITION);
        EXPECT_EQ(Utf8(title), menus[m].title);
        HMENU menu = GetSubMenu(bar, static_cast<int>(m));
        ASSERT_NE(menu, nullptr);
        // The items with their separators, as the table lists them.
        std::vector<std::string> expected;
        // The expected items are built from the command table in its own order, filtered by menu,
        // with a "-" before each row that asks for a separator. The bar is then read into the same
        // form, so one comparison covers texts, order, separators and count.
        for (const lightning::CommandSpec& spec : lightning::WindowCommandTable()) {
            if (spec.menu != menus[m].menu)
                continue;
            if (spec.separatorBefore)
                expected.push_back("-");
            expected.push_back(Utf8(lightning::win32::MenuItemText(spec)));
        }
        std::vector<std::string> shown;
        for (int item = 0; item < GetMenuItemCount(menu); ++item) {
            MENUITEMINFOW info{};
            info.cbSize = sizeof info;
            // The flags say which members GetMenuItemInfoW fills in. The text is not among them
            // and is fetched with GetMenuStringW below, once separators have been sorted out.
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE;
            GetMenuItemInfoW(menu, static_cast<UINT>(item), TRUE, &info);
            if ((info.fType & MFT_SEPARATOR) != 0) {
                shown.push_back("-");
                continue;
            }
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(item), text, 128, MF_BYPOSITION);
            shown.push_back(Utf8(text));
            const bool isGreyed = (info.fState & MFS_GRAYED) != 0;
            // An equality of two conditions checks both directions: the print item must be greyed,
            // and an item with any other id must not be.
            EXPECT_EQ(isGreyed, info.wID == static_cast<UINT>(CommandId(lightning::Command::PrintReport)))
                << Utf8(text);
        }
        EXPECT_EQ(shown, expected) << menus[m].title;
    }
    DestroyMenu(bar);
}

// The keys of a menu's items stand in a column clear of the widest text,
// as the system lays a menu out (Wine starts the column where the widest
// text before a tab ends), and the status bar has its size grip.
TEST_F(WindowDriverTest, MenuKeysStandClearOfTheTextAndTheStatusBarHasItsGrip)
{
    EXPECT_NE(GetWindowLongPtrW(control(Field::StatusBar), GWL_STYLE) & SBARS_SIZEGRIP, 0);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW textMetrics{};
    GetTextMetricsW(dc, &textMetrics);
    const auto width = [&](const std::wstring& text) {
        RECT rect{};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, DT_SINGLELINE | DT_CALCRECT);
        return rect.right - rect.left;
    };
    HMENU bar = lightning::win32::MakeMenuBar({});
    for (int m = 0; m < GetMenuItemCount(bar); ++m) {
        HMENU menu = GetSubMenu(bar, m);
        std::vector<std::wstring> texts;
        for (int item = 0; item < GetMenuItemCount(menu); ++item) {
            wchar_t text[128] = {};
            GetMenuStringW(menu, static_cast<UINT>(item), text, 128, MF_BYPOSITION);
            texts.emplace_back(text);
        }
        // The keys' column starts where the widest text before a tab ends.
        long column = 0;
        for (const std::wstring& text : texts) {
            if (const auto tab = text.find(L'\t'); tab != std::wstring::npos)
                column = std::max(column, width(text.substr(0, tab)));
        }
        for (const std::wstring& text : texts) {
            const auto tab = text.find(L'\t');
            if (tab == std::wstring::npos)
                continue;
            const std::wstring words = text.substr(0, text.find_last_not_of(L' ', tab - 1) + 1);
            EXPECT_GE(column - width(words), textMetrics.tmAveCharWidth) << Utf8(text);
        }
    }
    DestroyMenu(bar);
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(font);
}

TEST_F(WindowDriverTest, EachCommandWithKeysHasItsAccelerator)
{
    // "Ctrl+Shift+S" and "F1" as the system's accelerators.
    const auto save = lightning::win32::AcceleratorOf(lightning::CommandRow(lightning::Command::SaveAs));
    ASSERT_TRUE(save.has_value());
    // FVIRTKEY says that the key is a virtual-key code and not a character. For letters that code
    // is the capital's, so 'S' is right with or without Shift, which has a flag of its own.
    EXPECT_EQ(save->fVirt, FVIRTKEY | FCONTROL | FSHIFT);
    EXPECT_EQ(save->key, 'S');
    const auto help = lightning::win32::AcceleratorOf(lightning::CommandRow(lightning::Command::KeyboardShortcuts));
    ASSERT_TRUE(help.has_value());
    EXPECT_EQ(help->key, VK_F1);
    // Checked both ways: a row with keys must give an accelerator, and a row without keys must
    // give none.
    for (const lightning::CommandSpec& spec : lightning::WindowCommandTable())
        EXPECT_EQ(lightning::win32::AcceleratorOf(spec).has_value(), !spec.keys.empty()) << spec.text;
}

// Each test starts the program afresh, with a file or without, and works
// its commands by WM_COMMAND, as its menu items and keys send them.
class WindowFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Done for every test, since the marks are needed to write assessment files as well as to
        // compute the expected records.
        lightning::LoadRegionalMarks();
        wchar_t temp[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, temp);
        // A folder of this test's own: Wine gives its processes small
        // numbers again, and the prefix keeps its temporary folder.
        folder_ = Utf8(temp) + "lightning-window-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(GetTickCount64()) + "-" + std::to_string(++serial_);
        ASSERT_TRUE(CreateDirectoryW(Wide(folder_).c_str(), nullptr)) << folder_;
    }

    void TearDown() override
    {
        if (process_.hProcess != nullptr) {
            // A test that failed may leave a dialog open: the program is
            // ended, not asked.
            if (!ended())
                TerminateProcess(process_.hProcess, 1);
            // TerminateProcess only starts the end of the process. Waiting for it makes sure its
            // open files are closed, since Windows may refuse to delete a file still in use.
            WaitForSingleObject(process_.hProcess, 60000);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        WIN32_FIND_DATAW entry{};
        HANDLE search = FindFirstFileW(Wide(folder_ + "\\*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // The search also yields "." and "..", on which DeleteFileW simply fails. The
                // tests put no folders inside this one, so a single level is enough, and it has to
                // be emptied first because RemoveDirectoryW takes only an empty folder.
                DeleteFileW(Wide(folder_ + "\\" + Utf8(entry.cFileName)).c_str());
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryW(Wide(folder_).c_str());
    }

    std::string pathOf(const std::string& name) const { return folder_ + "\\" + name; }

    static CalculatorRecord example(const lightning::RegionalMarks& marks)
    {
        // The start values with four inputs set, and nothing computed. Tests that need results run
        // ComputeRisks on their own copy.
        CalculatorRecord record = CalculatorRecord::AtStart(marks);
        record.setText(TextField::ThunderDays, "30");
        record.setText(TextField::Length, "10");
        record.setText(TextField::Width, "10");
        record.setText(TextField::Height, "5");
        return record;
    }

    // An assessment file of the worked example.
    std::string writeExample(const std::string& name, bool computed) const
    {
        // The inputs written are those before any run. With `computed` set, the file asks the
        // window to run the command again as it opens, so the results seen there are the program's
        // own and not figures taken from the file.
        lightning::Assessment assessment;
        assessment.marks = lightning::CurrentRegionalMarks();
        assessment.inputs = example(assessment.marks);
        assessment.computed = computed;
        const std::string path = pathOf(name);
        lightning::WriteWholeFile(path, lightning::WriteAssessment(assessment));
        return path;
    }

    void start(const std::string& argument = {})
    {
        // An empty argument is left off altogether rather than passed as "", so the program starts
        // as it would without a file. A given path is quoted, because some of the tests' names
        // hold spaces.
        std::wstring commandLine = L"\"" + Wide(ProgramPath) + L"\"";
        if (!argument.empty())
            commandLine += L" \"" + Wide(argument) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        ASSERT_TRUE(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &process_));
        ASSERT_TRUE(WaitFor([this] {
            // Searched by the new process's first thread, so a window left by another process
            // cannot be taken for it. Only a visible window is accepted.
            window_ = ShownWindowOfClass(process_.dwThreadId, L"LightningRiskWindow");
            return window_ != nullptr;
        })) << "the window never showed";
    }

    // A second window of the same prefix, once the first has ended: the
    // registry and the files stay.
    void restart(const std::string& argument = {})
    {
        if (process_.hProcess != nullptr) {
            // This waits for the end but does not ask for it: the caller must have closed the
            // window before, or the wait fails.
            ASSERT_TRUE(WaitFor([this] { return ended(); })) << "the first window stayed";
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
            // Cleared after its handles are closed. If the next start failed, TearDown would
            // otherwise close the same handles a second time.
            process_ = {};
        }
        start(argument);
    }

    // The text of a message box: its last non-empty STATIC.
    static std::string MessageOf(HWND dialog)
    {
        // Each static with text replaces the one before, so the last wins. Empty ones are skipped,
        // and a dialog without text gives an empty string.
        std::string message;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
                message = Utf8(TextOf(child));
        }
        return message;
    }

    // The edit after the STATIC captioned `caption` in a dialog.
    static HWND FieldAfter(HWND dialog, const wchar_t* caption)
    {
        // The caption is compared as the control holds it, with its "&" and in exact letter case.
        // The first static that matches decides: if no edit follows it, the result is null and the
        // search does not go on.
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Static") != 0 || TextOf(child) != caption)
                continue;
            HWND next = GetWindow(child, GW_HWNDNEXT);
            return next != nullptr && lstrcmpiW(ClassOf(next).c_str(), L"Edit") == 0 ? next : nullptr;
        }
        return nullptr;
    }

    // Answers a dialog with one of its buttons and waits for it to go.
    static void Answer(HWND dialog, int button)
    {
        // Posts what a click on the button would send to the dialog. The assertion leaves this
        // function only, so after a failure the calling test still runs on.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the dialog stayed";
    }

    // Sends a command as its menu item does, without waiting for it: a
    // command may show a dialog, which the test then answers.
    void command(lightning::Command which) const
    {
        // A zero in the high word marks the command as coming from a menu; an accelerator would
        // put 1 there.
        PostMessageW(window_, WM_COMMAND, MAKEWPARAM(CommandId(which), 0), 0);
    }

    HWND control(Field field) const { return GetDlgItem(window_, ControlId(field)); }
    std::string text(TextField field) const { return Utf8(TextOf(control(field))); }
    void type(TextField field, const std::string& value) const
    {
        // The converted string is a temporary that lives to the end of this statement. That is
        // long enough because SendMessageW returns only after the text was taken; a posted message
        // would be left with a dangling pointer.
        SendMessageW(control(field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(value).c_str()));
    }

    // A visible dialog of the program's thread (a message box or a file
    // dialog), waited for.
    HWND waitForDialog() const
    {
        // Stays null when the wait runs out. The result of WaitFor is not used, so callers must
        // check the handle before they use it.
        HWND found = nullptr;
        WaitFor([&] {
            found = ShownWindowOfClass(process_.dwThreadId, L"#32770");
            return found != nullptr;
        });
        return found;
    }

    // The file dialog answered with `path`, typed into its file name field.
    void answerFileDialog(const std::string& path) const
    {
        HWND dialog = waitForDialog();
        ASSERT_NE(dialog, nullptr) << "no file dialog";
        // The name field: an edit of its own (edt1) or the edit in its
        // combo box (cmb13), as the dialog's look has it, at any depth.
        struct Search {
            // `name` is the result. `seen` collects the class and id of each child passed on the
            // way, for the failure message, which then shows how this dialog was built.
            HWND name = nullptr;
            std::string seen;
        } search;
        ASSERT_TRUE(WaitFor([&] {
            // Cleared on each try. The dialog may still be making its controls, and `seen` would
            // otherwise pile up the children of every earlier try.
            search = {};
            EnumChildWindows(
                dialog,
                [](HWND child, LPARAM data) -> BOOL {
                    auto& found = *reinterpret_cast<Search*>(data);
                    const int id = GetDlgCtrlID(child);
                    const HWND parent = GetParent(child);
                    found.seen += Utf8(ClassOf(child)) + "#" + std::to_string(id) + " ";
                    const bool edit = lstrcmpiW(ClassOf(child).c_str(), L"Edit") == 0;
                    // EnumChildWindows also visits children of children, so the edit inside a
                    // combo box is met here. It is recognised by its parent's id, and an edit
                    // standing alone by its own.
                    if (edit && (id == 0x480 || (parent != nullptr && GetDlgCtrlID(parent) == 0x47c))) {
                        found.name = child;
                        return FALSE;
                    }
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&search));
            return search.name != nullptr;
        })) << "no file name field among " << search.seen;
        HWND name = search.name;
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(path).c_str()));
        // Posted, with the button's handle as a real click would pass it. The function returns
        // before the dialog has closed or a file is written, so callers wait for the file itself.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    }

    static bool Exists(const std::string& path)
    {
        // True for a folder as well as a file. A path that cannot be queried for any reason counts
        // as not there.
        return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    }

    static std::string ReadAll(const std::string& path)
    {
        // Sharing for writing lets this open a file that the program still has open to write. What
        // comes back may then be only a part, so callers poll for a mark at the end, such as
        // "</html>" or "%%EOF", before they use the content.
        HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return {};
        std::string bytes;
        char buffer[65536];
        DWORD read = 0;
        // At the end of a file ReadFile succeeds with zero bytes, so both that and a failure end
        // the loop. A file that cannot be opened gives the same empty string as an empty one.
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
            bytes.append(buffer, read);
        CloseHandle(file);
        return bytes;
    }

    // The assessment in the file now; none while it is being replaced (the
    // system may take the old name away for a moment) or is no assessment.
    static std::optional<lightning::Assessment> SavedAssessment(const std::string& path)
    {
        try {
            // ReadAll gives an empty string while the file is away, and ReadAssessment reports
            // text it cannot take with an AssessmentError. Turned into nullopt, this lets a poll
            // try again; other exceptions pass through and fail the test.
            return lightning::ReadAssessment(ReadAll(path));
        } catch (const lightning::AssessmentError&) {
            return std::nullopt;
        }
    }

    // A wait of zero milliseconds only asks for the state and never blocks, so it can be polled.
    // It needs a process that was started.
    bool ended() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }

    static int serial_;
    std::string folder_;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

int WindowFileTest::serial_ = 0;

TEST_F(WindowFileTest, AFileGivenAsArgumentOpensComputedAndSavesBack)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    const std::string path = writeExample("site.lrisk", true);
    start(path);
    // A computed file runs Compute Risks again as it opens.
    CalculatorRecord record = example(marks);
    // The record gives the risk to wait for. The window is shown first and may still be opening
    // the file, so its text is polled instead of being read once.
    lightning::ComputeRisks(record, marks);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Risk) == record[TextField::Risk]; }))
        << "shows " << text(TextField::Risk) << ", not " << record[TextField::Risk];
    EXPECT_EQ(text(TextField::Height), "5");
    // Compared with the record after its run and not with "30", so a run that writes this field
    // anew is followed.
    EXPECT_EQ(text(TextField::ThunderDays), record[TextField::ThunderDays]);

    type(TextField::Height, "6");
    command(lightning::Command::Save);
    // Save is only posted, so the file is read again until it holds the new height. A file that
    // exists proves nothing here, since the old one was there from the start.
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && saved->inputs[TextField::Height] == "6";
    }))
        << "not saved back";
    const lightning::Assessment saved = lightning::ReadAssessmentFile(path);
    EXPECT_EQ(saved.inputs[TextField::Length], "10");
    EXPECT_EQ(saved.inputs[TextField::ThunderDays], record[TextField::ThunderDays]);
}

TEST_F(WindowFileTest, SaveAsWritesANameWithLettersBeyondAscii)
{
    start();
    type(TextField::Length, "12");
    // The name mixes German, Polish and Japanese letters, which no single legacy code page holds.
    // It survives only if the path stays Unicode from the dialog's field to the file.
    const std::string path = pathOf("Blitzschutz Übersicht Łódź 東京.lrisk");
    command(lightning::Command::SaveAs);
    answerFileDialog(path);
    ASSERT_TRUE(WaitFor([&] { return Exists(path); })) << path << " was not written";
    // A file can exist before its content is written, so the test waits for both before it reads
    // the assessment as a whole.
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(path).empty(); }));
    const lightning::Assessment saved = lightning::ReadAssessmentFile(path);
    EXPECT_EQ(saved.inputs[TextField::Length], "12");
    // Saved to its file, the window reads it again by that name.
    type(TextField::Length, "13");
    // No dialog is answered this time: Save has to go to the file that Save As chose, and the poll
    // sees the new length at the same path.
    command(lightning::Command::Save);
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && saved->inputs[TextField::Length] == "13";
    }));
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "a saved window asked before closing";
}

TEST_F(WindowFileTest, CopyResultsPutsTheComputeTextOnTheClipboard)
{
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    start();
    // Typed into the window but never computed there, as Compute Risks is not clicked. The text on
    // the clipboard comes from the command's own run over the inputs.
    const CalculatorRecord record = example(marks);
    for (const TextField field : {TextField::ThunderDays, TextField::Length, TextField::Width, TextField::Height})
        type(field, record[field]);
    // Emptied first, so that text left by an earlier test or program cannot be taken for the
    // command's.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();

    command(lightning::Command::CopyResults);
    std::wstring copied;
    ASSERT_TRUE(WaitFor([&] {
        // The clipboard has one user at a time, so opening it can fail while the program is still
        // writing. That is no error here; the poll tries again.
        if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr))
            return false;
        // The handle still belongs to the clipboard: it is locked, copied and unlocked, but not
        // freed. The clipboard is closed after this whether or not there was text, or the program
        // could not open it again.
        if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
                copied = text;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return !copied.empty();
    })) << "nothing on the clipboard";
    std::string expected;
    lightning::AppendReport(expected, lightning::RunComputeRisks(record, marks));
    std::wstring withLineEnds;
    // Clipboard text ends its lines with CR LF, while the report uses LF alone. The expected text
    // is converted the same way, so "a\nb" is compared as "a\r\nb".
    for (const wchar_t c : Wide(expected)) {
        if (c == L'\n')
            withLineEnds += L'\r';
        withLineEnds += c;
    }
    EXPECT_EQ(Utf8(copied), Utf8(withLineEnds));
}

TEST_F(WindowFileTest, ExportReportWritesHtmlThatHoldsTheRisk)
{
    start(writeExample("export.lrisk", true));
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    CalculatorRecord record = example(marks);
    lightning::ComputeRisks(record, marks);
    // The risk is read from the window just below, so the run at opening must have finished first.
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Risk) == record[TextField::Risk]; }));
    const std::string risk = text(TextField::Risk);
    ASSERT_FALSE(risk.empty());

    const std::string path = pathOf("export report.html");
    command(lightning::Command::ExportReport);
    answerFileDialog(path);
    // The closing tag comes last, so finding it means the report is complete and not caught while
    // it is being written.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(path).find("</html>") != std::string::npos; })) << "no report";
    const std::string html = ReadAll(path);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix and not just that the text occurs somewhere.
    EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u) << html.substr(0, 80);
    EXPECT_NE(html.find(risk), std::string::npos) << "the risk " << risk << " is not in the report";
}

// A printer of this test's own in the prefix: Wine's PostScript driver,
// described by a small PPD of its own, writing each job into `file`, with
// no dialog of its own. Taken out again when it goes.
class FilePrinter {
public:
    static constexpr wchar_t Name[] = L"lightning-risk test printer";
    static constexpr wchar_t Driver[] = L"Wine PostScript Driver";

    // Any left by a run that failed on its way.
    static void Remove()
    {
        // Deleting a printer needs more than the default rights, so full access is asked for when
        // it is opened. Where no printer of this name exists, opening fails and nothing happens,
        // so Remove can be called at any time.
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE printer = nullptr;
        if (OpenPrinterW(const_cast<wchar_t*>(Name), &printer, &access)) {
            DeletePrinter(printer);
            ClosePrinter(printer);
        }
    }

    static bool Any()
    {
        // The usual two calls: the first, without a buffer, gives the size needed, and the second
        // fills it. The extra byte keeps the buffer from being empty when the size is 0. A failed
        // listing counts as no printer.
        DWORD needed = 0;
        DWORD count = 0;
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + 1);
        if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
            return false;
        return count > 0;
    }

    explicit FilePrinter(const std::string& file)
    {
        // The steps depend on each other: the driver names the PPD file, and the printer names the
        // driver. A step that fails puts its reason into problem_ and stops the rest. The
        // constructor does not throw, so a test must look at problem() before it prints.
        Remove();
        wchar_t folder[MAX_PATH] = {};
        DWORD size = 0;
        if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &size)) {
            problem_ = "no driver folder: " + lightning::windows::SystemMessage(GetLastError());
            return;
        }
        const std::string ppd = Utf8(folder) + "\\lightning-risk-test.ppd";
        // The page is A4 in points, 595 by 842. The printable area leaves 18 points on each side,
        // as 595 - 18 = 577 and 842 - 18 = 824. These sizes and the 600 dpi decide how much fits
        // on a page, and so the page count compared in the print test.
        lightning::WriteWholeFile(ppd, "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*LanguageVersion: English\n"
                                       "*LanguageEncoding: ISOLatin1\n*ModelName: \"File\"\n*NickName: \"File\"\n"
                                       "*ShortNickName: \"File\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
                                       "*ColorDevice: True\n*DefaultColorSpace: RGB\n*TTRasterizer: Type42\n"
                                       "*DefaultResolution: 600dpi\n*OpenUI *PageSize: PickOne\n"
                                       "*DefaultPageSize: A4\n*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                                       "*CloseUI: *PageSize\n*DefaultImageableArea: A4\n"
                                       "*ImageableArea A4/A4: \"18 18 577 824\"\n*DefaultPaperDimension: A4\n"
                                       "*PaperDimension A4/A4: \"595 842\"\n");
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<wchar_t*>(Driver);
        driver.pDriverPath = const_cast<wchar_t*>(L"wineps.drv");
        // Named without its folder, since the file was written into the driver folder itself. The
        // level 3 passed below has to match the DRIVER_INFO_3W structure.
        driver.pDataFile = const_cast<wchar_t*>(L"lightning-risk-test.ppd");
        driver.pConfigFile = const_cast<wchar_t*>(L"wineps.drv");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&driver))) {
            problem_ = "no driver: " + lightning::windows::SystemMessage(GetLastError());
            return;
        }
        // The port is the path of the output file, which is how a job ends up there without a
        // question. The string is a variable because the structure takes a pointer to modifiable
        // text, and it must live until AddPrinterW returns.
        std::wstring port = Wide(file);
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<wchar_t*>(Name);
        info.pPortName = port.data();
        info.pDriverName = const_cast<wchar_t*>(Driver);
        info.pPrintProcessor = const_cast<wchar_t*>(L"WinPrint");
        info.pDatatype = const_cast<wchar_t*>(L"RAW");
        info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
        if (printer == nullptr) {
            problem_ = "no printer: " + lightning::windows::SystemMessage(GetLastError());
            return;
        }
        // This gives up the handle, not the printer, which stays installed until Remove deletes
        // it.
        ClosePrinter(printer);
        // Made the default so that the test can press OK in the print dialog without choosing a
        // printer first.
        SetDefaultPrinterW(Name);
    }

    // Not copyable: the destructor of a copy would delete the printer while the original was still
    // in use.
    FilePrinter(const FilePrinter&) = delete;
    FilePrinter& operator=(const FilePrinter&) = delete;
    ~FilePrinter() { Remove(); }

    const std::string& problem() const { return problem_; }

private:
    // Empty when the printer was set up.
    std::string problem_;
};

TEST_F(WindowFileTest, PrintReportWithoutAPrinterSaysSoAndChangesNothing)
{
    // Clears away a printer left by a run that broke off. If another printer remains after that,
    // the message looked for here would not come, so the test is skipped rather than failed.
    FilePrinter::Remove();
    if (FilePrinter::Any())
        GTEST_SKIP() << "this prefix has a printer of its own";
    start(writeExample("print.lrisk", true));
    command(lightning::Command::PrintReport);
    const auto messageOf = [](HWND box) {
        std::string message;
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
                message = Utf8(TextOf(child));
        }
        return message;
    };
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no error dialog";
    // The window's error dialog, not the system's warning.
    EXPECT_EQ(Utf8(TextOf(dialog)), "lightning-risk");
    const std::string message = messageOf(dialog);
    EXPECT_NE(message.find("no printer is set up"), std::string::npos) << message;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    // Nothing else follows, and nothing changed: the window closes without
    // a question.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    // The file was opened as computed, so closing without a question also shows that the run at
    // opening does not count as a change.
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window asked or stayed";
}

// Ctrl+P, typed as a person does, runs Print Report: without a printer,
// its error dialog shows.
TEST_F(WindowFileTest, CtrlPRunsPrintReport)
{
    FilePrinter::Remove();
    if (FilePrinter::Any())
        GTEST_SKIP() << "this prefix has a printer of its own";
    start();
    // SendInput feeds the keyboard of the whole desktop, and the keys go to whichever window is in
    // front. The window must therefore be there before they are typed.
    SetForegroundWindow(window_);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; })) << "the window never came to the front";
    // Ctrl down, P down, P up, Ctrl up: the last two entries carry the key-up flag. Sent in one
    // call, so no other input can fall between them and no key stays pressed.
    INPUT keys[4] = {};
    const WORD order[4] = {VK_CONTROL, 'P', 'P', VK_CONTROL};
    for (int i = 0; i < 4; ++i) {
        keys[i].type = INPUT_KEYBOARD;
        keys[i].ki.wVk = order[i];
        keys[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    }
    ASSERT_EQ(SendInput(4, keys, sizeof(INPUT)), 4u);
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "Ctrl+P showed nothing";
    std::string message;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
            message = Utf8(TextOf(child));
    }
    EXPECT_NE(message.find("no printer is set up"), std::string::npos) << message;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
}

TEST_F(WindowFileTest, PrintReportShowsThePrintDialogCancelPrintsNothingAndOkPrintsThePages)
{
    const std::string output = pathOf("printed.ps");
    // Set up before the program starts, so the printer is there when the program looks for one. It
    // is taken out when the test body ends.
    const FilePrinter printer(output);
    ASSERT_EQ(printer.problem(), "");
    start(writeExample("print.lrisk", true));
    // Gives back the dialog for the caller to check. It uses EXPECT only, because gtest's ASSERT
    // macros need a function that returns nothing.
    const auto printDialog = [&] {
        command(lightning::Command::PrintReport);
        HWND dialog = waitForDialog();
        // The system's print dialog: its list of printers (cmb4) and its OK.
        std::string seen = Utf8(TextOf(dialog)) + ":";
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            seen.append(" ").append(Utf8(ClassOf(child))).append("#");
            seen.append(std::to_string(GetDlgCtrlID(child))).append("=").append(Utf8(TextOf(child)));
        }
        // These two controls tell the system's print dialog from an error box, which has no list
        // of printers. On a failure the message lists what the dialog does hold.
        EXPECT_NE(GetDlgItem(dialog, 0x473), nullptr) << seen;
        EXPECT_NE(GetDlgItem(dialog, IDOK), nullptr) << seen;
        return dialog;
    };

    HWND dialog = printDialog();
    ASSERT_NE(dialog, nullptr) << "no print dialog";
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the print dialog stayed";
    // No error follows: the next dialog is the next command's.
    const auto nextDialogIsAbout = [&] {
        // If a print had put up an error box, the wait below would meet that one first and its
        // title would not match. The helper therefore shows both that nothing followed and that
        // the window still takes commands.
        command(lightning::Command::About);
        HWND next = waitForDialog();
        ASSERT_NE(next, nullptr) << "no About box";
        EXPECT_EQ(Utf8(TextOf(next)), "About lightning-risk");
        PostMessageW(next, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(next); }));
    };
    nextDialogIsAbout();
    EXPECT_FALSE(Exists(output)) << "printed though cancelled";

    // OK prints the report, whole: the job's last line comes at its end.
    dialog = printDialog();
    ASSERT_NE(dialog, nullptr) << "no print dialog the second time";
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    // The file grows while the job is being spooled, so the test waits for the closing mark before
    // it reads the job as a whole.
    ASSERT_TRUE(WaitFor([&] { return ReadAll(output).find("%%EOF") != std::string::npos; })) << "nothing printed";
    const std::string job = ReadAll(output);
    EXPECT_NE(job.find("%%Title: Lightning risk assessment"), std::string::npos) << job.substr(0, 400);
    // As many pages as the report takes on this printer, laid out here.
    const lightning::RegionalMarks& marks = lightning::CurrentRegionalMarks();
    // Composed from the same inputs as the file that was opened, so the layout below has to break
    // the pages as the program did.
    const lightning::ReportDocument report = lightning::ComposeReport(
        lightning::BuildReportData(example(marks), marks, {}), lightning::ReportMetaNow());
    // A device context of the same printer gives the same resolution and printable area. A
    // screen's would lead to other page breaks.
    HDC device = CreateDCW(nullptr, FilePrinter::Name, nullptr, nullptr);
    ASSERT_NE(device, nullptr);
    // Takes the pages without printing them: each is drawn into an enhanced metafile made for the
    // printer and thrown away at once. Only the number of pages is wanted.
    struct Metafiles final : lightning::win32::PageTarget {
        HDC reference;
        HDC page = nullptr;
        explicit Metafiles(HDC dc) : reference(dc) {}
        // The page's context is kept because endPage needs it: CloseEnhMetaFile ends the context
        // and gives a metafile handle, which must then be deleted. Each page has to be ended
        // before the next begins, or its context would be lost.
        HDC beginPage() override { return page = CreateEnhMetaFileW(reference, nullptr, nullptr, nullptr); }
        void endPage() override { DeleteEnhMetaFile(CloseEnhMetaFile(page)); }
    } pages(device);
    const int count =
        lightning::win32::PaintReportPages(report, device, lightning::win32::PrinterFrame(device), pages);
    DeleteDC(device);
    // The line end belongs to the search: without it, "%%Pages: 1" would also be found in a job of
    // 12 pages.
    EXPECT_NE(job.find("%%Pages: " + std::to_string(count) + "\n"), std::string::npos) << count << " pages";
    nextDialogIsAbout();
}

// A shown dialog of the program's thread (a file dialog, its question
// whether to replace a file, a message box) that `wanted` accepts, waited
// for; none after the wait.
HWND WaitForDialogThat(DWORD thread, const std::function<bool(HWND)>& wanted)
{
    struct Search {
        const std::function<bool(HWND)>* wanted;
        HWND found = nullptr;
    } search{&wanted};
    WaitFor([&] {
        search.found = nullptr;
        EnumThreadWindows(
            thread,
            [](HWND candidate, LPARAM data) -> BOOL {
                auto& search = *reinterpret_cast<Search*>(data);
                if (lstrcmpiW(ClassOf(candidate).c_str(), L"#32770") != 0 || !IsWindowVisible(candidate) ||
                    !(*search.wanted)(candidate))
                    return TRUE;
                search.found = candidate;
                return FALSE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.found != nullptr;
    });
    return search.found;
}

// What a folder holds, names and sizes, sorted.
std::vector<std::string> Listing(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW entry{};
    HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    do {
        names.push_back(Utf8(entry.cFileName) + " " + std::to_string(entry.nFileSizeLow));
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

// The names one file has: its own, in capitals, through ".", by a hard
// link, and by its short name where the system made one.
std::vector<std::string> NamesOfOneFile(const std::string& folder, const std::string& file)
{
    const std::string path = folder + "\\" + file;
    std::string capitals = file;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    // "/" the file dialog takes for a folder to show, not a name.
    const std::string dotted = folder + "\\.\\" + file;
    const std::string hard = folder + "\\hard link.lrisk";
    EXPECT_TRUE(CreateHardLinkW(Wide(hard).c_str(), Wide(path).c_str(), nullptr)) << GetLastError();
    std::vector<std::string> names{path, folder + "\\" + capitals, dotted, hard};
    wchar_t shortName[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(Wide(path).c_str(), shortName, MAX_PATH);
    if (length > 0 && length < MAX_PATH && Utf8(shortName) != path)
        names.push_back(Utf8(shortName));
    return names;
}

// Export Report onto the open assessment, by any of its names, answered Yes
// to "replace it?": refused with a message, nothing written, the window
// open and as it was. Before, the report replaced the assessment, and the
// window closed unasked, as nothing had changed since the file.
TEST_F(WindowFileTest, ExportReportOntoTheOpenAssessmentByAnyOfItsNamesIsRefusedAndChangesNothing)
{
    const std::string path = writeExample("open assessment.lrisk", true);
    const std::vector<std::string> names = NamesOfOneFile(folder_, "open assessment.lrisk");
    start(path);
    CalculatorRecord record = example(lightning::CurrentRegionalMarks());
    lightning::ComputeRisks(record, lightning::CurrentRegionalMarks());
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Risk) == record[TextField::Risk]; }));
    const std::string before = ReadAll(path);
    const std::vector<std::string> listing = Listing(folder_);
    const DWORD thread = process_.dwThreadId;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        command(lightning::Command::ExportReport);
        answerFileDialog(name);
        // The file dialog's own question whether to replace the file: Yes.
        HWND question = WaitForDialogThat(thread, [](HWND dialog) { return GetDlgItem(dialog, IDYES) != nullptr; });
        ASSERT_NE(question, nullptr) << "no question whether to replace it";
        Answer(question, IDYES);
        HWND error = WaitForDialogThat(thread, [](HWND dialog) {
            return MessageOf(dialog).find("which writing it would replace") != std::string::npos;
        });
        ASSERT_NE(error, nullptr) << "no error message";
        EXPECT_NE(MessageOf(error).find("it is the open assessment file \"" + path + "\""), std::string::npos)
            << MessageOf(error);
        Answer(error, IDOK);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(Listing(folder_), listing) << "nothing written";
        EXPECT_FALSE(ended());
        EXPECT_EQ(text(TextField::Risk), record[TextField::Risk]);
    }
    // Another name is written: the refusal is the open file's only.
    command(lightning::Command::ExportReport);
    answerFileDialog(pathOf("report.html"));
    ASSERT_TRUE(WaitFor([&] { return ReadAll(pathOf("report.html")).find("</html>") != std::string::npos; }));
    // Nothing changed: it closes without a question, the file as it was.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window asked or stayed";
    EXPECT_EQ(ReadAll(path), before);
}

// Print Report with "Print to file" ticked asks for the file's name, and
// refuses the open assessment by any of its names as Export Report does;
// another name gets the printed job.
TEST_F(WindowFileTest, PrintReportToAFileRefusesTheOpenAssessmentAndPrintsIntoAnother)
{
    const FilePrinter printer(pathOf("port.ps"));
    ASSERT_EQ(printer.problem(), "");
    const std::string path = writeExample("open assessment.lrisk", true);
    const std::vector<std::string> names = NamesOfOneFile(folder_, "open assessment.lrisk");
    start(path);
    const std::string before = ReadAll(path);
    const DWORD thread = process_.dwThreadId;
    const auto printToFile = [&](const std::string& name) {
        command(lightning::Command::PrintReport);
        HWND dialog = WaitForDialogThat(thread, [](HWND d) { return GetDlgItem(d, 0x473) != nullptr; });
        ASSERT_NE(dialog, nullptr) << "no print dialog";
        HWND toFile = GetDlgItem(dialog, 0x410); // "Print to file"
        ASSERT_NE(toFile, nullptr) << "no Print to file box";
        SendMessageW(toFile, BM_SETCHECK, BST_CHECKED, 0);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the print dialog stayed";
        answerFileDialog(name);
    };
    const std::vector<std::string> listing = Listing(folder_);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        printToFile(name);
        HWND question = WaitForDialogThat(thread, [](HWND dialog) { return GetDlgItem(dialog, IDYES) != nullptr; });
        ASSERT_NE(question, nullptr) << "no question whether to replace it";
        Answer(question, IDYES);
        HWND error = WaitForDialogThat(thread, [](HWND dialog) {
            return MessageOf(dialog).find("which writing it would replace") != std::string::npos;
        });
        ASSERT_NE(error, nullptr) << "no error message";
        Answer(error, IDOK);
        EXPECT_EQ(ReadAll(path), before);
        EXPECT_EQ(Listing(folder_), listing) << "nothing written";
        EXPECT_FALSE(ended());
    }
    const std::string printed = pathOf("printed.prn");
    printToFile(printed);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(printed).find("%%EOF") != std::string::npos; })) << "nothing printed";
    EXPECT_NE(ReadAll(printed).find("%%Title: Lightning risk assessment"), std::string::npos);
    EXPECT_EQ(ReadAll(path), before);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window asked or stayed";
}

// Save As onto the open assessment by another of its names (a hard link)
// saves the open file itself, which stays the window's file.
TEST_F(WindowFileTest, SaveAsOntoTheOpenAssessmentByAnotherNameSavesIt)
{
    const std::string path = writeExample("open.lrisk", false);
    const std::string hard = pathOf("hard link.lrisk");
    ASSERT_TRUE(CreateHardLinkW(Wide(hard).c_str(), Wide(path).c_str(), nullptr));
    start(path);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));
    type(TextField::Height, "6");
    command(lightning::Command::SaveAs);
    answerFileDialog(hard);
    HWND question =
        WaitForDialogThat(process_.dwThreadId, [](HWND dialog) { return GetDlgItem(dialog, IDYES) != nullptr; });
    ASSERT_NE(question, nullptr) << "no question whether to replace it";
    Answer(question, IDYES);
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && saved->inputs[TextField::Height] == "6";
    })) << "the open file was not saved";
    // Its file is still the one opened: another change saves there.
    type(TextField::Height, "7");
    command(lightning::Command::Save);
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && saved->inputs[TextField::Height] == "7";
    })) << "Save went elsewhere";
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "a saved window asked before closing";
}

// The open file replaced by another program (as the report once replaced
// it): closing the unchanged window asks, since it holds the only copy;
// Cancel keeps it, Yes saves the file again.
TEST_F(WindowFileTest, ClosingAsksWhenTheOpenFileNoLongerHoldsTheAssessment)
{
    const std::string path = writeExample("replaced.lrisk", false);
    start(path);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));
    lightning::WriteWholeFile(path, "%PDF-1.4\n%%EOF\n");

    PostMessageW(window_, WM_CLOSE, 0, 0);
    HWND question = waitForDialog();
    ASSERT_NE(question, nullptr) << "closed without a question";
    EXPECT_NE(MessageOf(question).find("\"replaced.lrisk\" no longer holds this assessment. Save it before closing?"),
              std::string::npos)
        << MessageOf(question);
    Answer(question, IDCANCEL);
    EXPECT_FALSE(ended());

    PostMessageW(window_, WM_CLOSE, 0, 0);
    question = waitForDialog();
    ASSERT_NE(question, nullptr) << "no question the second time";
    Answer(question, IDYES);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window stayed";
    const auto saved = SavedAssessment(path);
    ASSERT_TRUE(saved.has_value()) << "not saved again";
    EXPECT_EQ(saved->inputs[TextField::Height], "5");
}

TEST_F(WindowFileTest, ClosingAChangedAssessmentAsksAndCancelKeepsTheWindow)
{
    const std::string path = writeExample("changed.lrisk", false);
    // The exact bytes are kept, so the end of the test can show that discarding did not even
    // rewrite the file with equal content.
    const std::string before = ReadAll(path);
    start(path);
    // The height is typed only after the file is in the window. Opening could otherwise overwrite
    // the 7 and leave nothing changed to ask about.
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));
    type(TextField::Height, "7");

    PostMessageW(window_, WM_CLOSE, 0, 0);
    HWND question = waitForDialog();
    ASSERT_NE(question, nullptr) << "no question before closing";
    std::string message;
    for (HWND child = GetWindow(question, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
            message = Utf8(TextOf(child));
    }
    // The question names the file without its folder.
    EXPECT_NE(message.find("Save the changes to \"changed.lrisk\" before closing?"), std::string::npos) << message;
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    EXPECT_TRUE(IsWindow(window_));
    EXPECT_FALSE(ended());
    EXPECT_EQ(text(TextField::Height), "7");

    // Discard: the window closes and the file is as it was.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    question = waitForDialog();
    ASSERT_NE(question, nullptr) << "no question the second time";
    // No discards the change and closes. The question came a second time because Cancel kept both
    // the window and its unsaved height.
    PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window stayed";
    EXPECT_EQ(ReadAll(path), before);
}

TEST_F(WindowFileTest, TheContextMenuOpensOnTheClientAreaAndFromTheMenuKey)
{
    start();
    // The system's popup menus are of the class "#32768".
    const auto popup = [this] {
        return ShownWindowOfClass(process_.dwThreadId, L"#32768");
    };
    // No menu may be open to begin with, or the waits below would succeed without the menu they
    // are meant to see.
    ASSERT_EQ(popup(), nullptr);
    // A right click on the client area outside the controls, as the system
    // reports it: at a point inside the client area, left of every control.
    POINT at{2, 2};
    // WM_CONTEXTMENU carries screen coordinates, so the client point is converted before it is
    // packed into the message.
    ClientToScreen(window_, &at);
    PostMessageW(window_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window_), MAKELPARAM(at.x, at.y));
    ASSERT_TRUE(WaitFor([&] { return popup() != nullptr; })) << "no context menu on the client area";
    // An open menu runs a loop of its own in the program's thread. It is closed through its owner
    // and by Escape, and the test waits until it is gone before it opens the next one.
    PostMessageW(window_, WM_CANCELMODE, 0, 0);
    PostMessageW(popup(), WM_KEYDOWN, VK_ESCAPE, 1);
    ASSERT_TRUE(WaitFor([&] { return popup() == nullptr; })) << "the context menu stayed";

    // The menu key in the focused edit.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetGUIThreadInfo(process_.dwThreadId, &info));
    ASSERT_NE(info.hwndFocus, nullptr);
    PostMessageW(info.hwndFocus, WM_KEYDOWN, VK_APPS, 1);
    ASSERT_TRUE(WaitFor([&] { return popup() != nullptr; })) << "no context menu from the menu key";
    PostMessageW(popup(), WM_KEYDOWN, VK_ESCAPE, 1);
    PostMessageW(window_, WM_CANCELMODE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return popup() == nullptr; })) << "the context menu stayed";
}

TEST_F(WindowFileTest, ABadFileShowsTheErrorAndChangesNothing)
{
    const std::string path = pathOf("bad.lrisk");
    lightning::WriteWholeFile(path, "{\"format\": 1, \"inputs\": [");
    start(path);
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no error dialog";
    std::string message;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (lstrcmpiW(ClassOf(child).c_str(), L"Static") == 0 && !TextOf(child).empty())
            message = Utf8(TextOf(child));
    }
    EXPECT_NE(message.find("bad.lrisk"), std::string::npos) << message;
    // The program's own words, as the command line and the Linux window say them.
    EXPECT_NE(message.find("not an assessment file (not JSON: it ends at line 1, column 26 before the JSON does)"),
              std::string::npos)
        << message;
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    const CalculatorRecord start = CalculatorRecord::AtStart(lightning::CurrentRegionalMarks());
    EXPECT_EQ(text(TextField::Height), start[TextField::Height]);
    // Nothing was opened: the window closes without a question.
    type(TextField::Height, "9");
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "the window asked or stayed";
}

// The details form's captions, as the Linux form shows them.
const wchar_t* const DetailsCaptions[] = {L"&Building or project", L"&Address", L"&Client", L"A&ssessor", L"&Notes"};

TEST_F(WindowFileTest, DetailsAreEditedSavedAskedForAndShownInTheReport)
{
    const std::string path = writeExample("details.lrisk", false);
    start(path);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));

    // Text that is markup, mnemonics or quotes elsewhere is only text here.
    const lightning::AssessmentDetails wanted{"Tower <B> & \"C\" &Co", "Rua 1, São Paulo", "ACME 東京", "J. Doe",
                                              "line 1\nline 2\ttabbed <i>"};
    command(lightning::Command::AssessmentDetails);
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no details form";
    EXPECT_EQ(TextOf(dialog), lightning::win32::DetailsDialogTitle);
    // In the order of the first four captions, so one index serves both. Notes is handled apart
    // because it has several lines.
    const std::string* values[] = {&wanted.building, &wanted.address, &wanted.client, &wanted.assessor};
    for (std::size_t i = 0; i < 4; ++i) {
        HWND field = FieldAfter(dialog, DetailsCaptions[i]);
        ASSERT_NE(field, nullptr) << Utf8(DetailsCaptions[i]);
        // The file was written without details, so each field has to be empty before it is filled.
        EXPECT_EQ(TextOf(field), L"") << Utf8(DetailsCaptions[i]);
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(*values[i]).c_str()));
    }
    HWND notes = FieldAfter(dialog, DetailsCaptions[4]);
    ASSERT_NE(notes, nullptr);
    // A multi-line edit separates lines with CR LF, while the assessment holds LF. The comparison
    // with `wanted` after saving shows that the form converts between them.
    SendMessageW(notes, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"line 1\r\nline 2\ttabbed <i>"));
    Answer(dialog, IDOK);

    // The details are a change: closing asks; Cancel keeps the window.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    HWND question = waitForDialog();
    ASSERT_NE(question, nullptr) << "no question after a details change";
    EXPECT_NE(MessageOf(question).find("Save the changes to \"details.lrisk\" before closing?"), std::string::npos)
        << MessageOf(question);
    Answer(question, IDCANCEL);
    EXPECT_FALSE(ended());

    command(lightning::Command::Save);
    // One field is enough to tell the new file from the old one. The details are then compared as
    // a whole in a single read.
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && saved->details.building == wanted.building;
    }))
        << "the details were not saved";
    EXPECT_EQ(lightning::ReadAssessmentFile(path).details, wanted);

    const std::string report = pathOf("details.html");
    command(lightning::Command::ExportReport);
    answerFileDialog(report);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(report).find("</html>") != std::string::npos; })) << "no report";
    const std::string html = ReadAll(report);
    // The search stops after the escaped "&" and leaves out the quotes that follow. Markup typed
    // into a field has to arrive as characters, so a raw "<B>" must not occur anywhere in the
    // page.
    EXPECT_NE(html.find("Tower &lt;B&gt; &amp;"), std::string::npos) << "the building is not in the report as text";
    EXPECT_NE(html.find("ACME 東京"), std::string::npos);
    EXPECT_EQ(html.find("<B>"), std::string::npos);

    // Saved: it closes without a question, and the next window shows them.
    PostMessageW(window_, WM_CLOSE, 0, 0);
    // Waits for the first window to end before starting the second. That wait fails if the saved
    // window asks a question instead of closing.
    restart(path);
    command(lightning::Command::AssessmentDetails);
    dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no details form in the second window";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Utf8(TextOf(FieldAfter(dialog, DetailsCaptions[i]))), *values[i]);
    EXPECT_EQ(TextOf(FieldAfter(dialog, DetailsCaptions[4])), L"line 1\r\nline 2\ttabbed <i>");
    // Cancel keeps what was there, however the fields were edited.
    SendMessageW(FieldAfter(dialog, DetailsCaptions[0]), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Other"));
    // The edited field is dropped with the form. The close that follows without a question shows
    // that the cancelled edit did not mark the assessment as changed.
    Answer(dialog, IDCANCEL);
    PostMessageW(window_, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return ended(); })) << "a cancelled details form left a change";
}

// The registry's list, as a test leaves it or finds it.
void SetRecentValue(DWORD type, const void* data, DWORD bytes)
{
    // The key is created when it is not there and opened otherwise. Type, bytes and length are
    // written just as given, which lets a test store values the program itself would not write.
    // `bytes` counts bytes, not characters.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, lightning::win32::RecentFilesKey, 0, nullptr, 0, KEY_SET_VALUE,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, lightning::win32::RecentFilesValue, 0, type, static_cast<const BYTE*>(data), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

void ClearRecent()
{
    // Removes the value and leaves its key. The result is not checked, since a list that is not
    // there is already clear.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, lightning::win32::RecentFilesKey, lightning::win32::RecentFilesValue);
}

// Strings as one REG_MULTI_SZ value: each ends in NUL, and one more ends
// the list unless `closed` is false.
std::wstring MultiString(const std::vector<std::wstring>& strings, bool closed = true)
{
    // For "a" and "b" the closed form is a, NUL, b, NUL, NUL. With `closed` false the last NUL is
    // taken off as well, leaving a, NUL, b, so the final string has no end of its own. An empty
    // list becomes a single NUL, or nothing when not closed.
    std::wstring data;
    for (const std::wstring& string : strings) {
        data += string;
        data += L'\0';
    }
    if (closed)
        data += L'\0';
    else if (!data.empty())
        data.pop_back();
    return data;
}

TEST(RecentFiles, AHostileRegistryValueGivesOnlyNamesOnceAndAtMostEight)
{
    const std::wstring tooLong(40000, L'x');
    std::vector<std::wstring> many = {L"", L"C:\\a.lrisk", L"C:\\a.lrisk", tooLong, L"C:\\b&c.lrisk"};
    for (int i = 3; i <= 12; ++i)
        many.push_back(L"C:\\" + std::to_wstring(i) + L".lrisk");
    std::vector<std::string> firstEight = {"C:\\a.lrisk", "C:\\b&c.lrisk"};
    for (int i = 3; i <= 8; ++i)
        firstEight.push_back("C:\\" + std::to_string(i) + ".lrisk");
    const DWORD number = 7;
    struct Case {
        const char* what;
        DWORD type;
        std::wstring data;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"empty, repeated, over-long and more than eight", REG_MULTI_SZ, MultiString(many), firstEight},
        {"a list without its closing NULs", REG_MULTI_SZ, MultiString({L"C:\\a.lrisk", L"C:\\b.lrisk"}, false),
         {"C:\\a.lrisk", "C:\\b.lrisk"}},
        {"an empty list", REG_MULTI_SZ, std::wstring(), {}},
        {"one string, not a list", REG_SZ, L"C:\\a.lrisk", {}},
        {"binary", REG_BINARY, L"C:\\a.lrisk", {}},
        // Sizes come from the value itself, never from a count in it: one
        // larger than any list is no list, and half a million empty names
        // are passed over one by one to the name after them.
        {"larger than any list", REG_MULTI_SZ, std::wstring((1 << 19) + 1, L'x'), {}},
        {"half a million empty names, then one", REG_MULTI_SZ,
         std::wstring(500000, L'\0') + MultiString({L"C:\\a.lrisk", L"C:\\b.lrisk"}), {"C:\\a.lrisk", "C:\\b.lrisk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DWORD bytes = static_cast<DWORD>(c.data.size() * sizeof(wchar_t));
        SetRecentValue(c.type, c.data.data(), bytes);
        EXPECT_EQ(lightning::win32::RecentFiles(), c.expected);
    }
    SetRecentValue(REG_DWORD, &number, sizeof number);
    EXPECT_TRUE(lightning::win32::RecentFiles().empty());
    // A file saved after a value of another type starts the list afresh.
    lightning::win32::AddRecentFile("C:\\new.lrisk");
    EXPECT_EQ(lightning::win32::RecentFiles(), std::vector<std::string>{"C:\\new.lrisk"});
    ClearRecent();
    EXPECT_TRUE(lightning::win32::RecentFiles().empty());
}

// Open Recent as the window fills it: what it held before goes, and each
// name, in the list's order, is numbered as its mnemonic, with an ampersand
// doubled so that it shows.
TEST(RecentFiles, TheMenuNumbersItsItemsAndShowsAnAmpersandAsOne)
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 1, L"left from before");
    const std::vector<std::string> paths = {"C:\\R&D\\a&&b.lrisk", "C:\\one.lrisk",
                                            Utf8(L"C:\\Blitz \u00DCbersicht.lrisk")};
    lightning::win32::ShowRecentFiles(menu, paths);
    const std::vector<std::wstring> expected = {L"&1 C:\\R&&D\\a&&&&b.lrisk", L"&2 C:\\one.lrisk",
                                                L"&3 C:\\Blitz \u00DCbersicht.lrisk"};
    ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        wchar_t shown[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), shown, 256, MF_BYPOSITION);
        EXPECT_EQ(std::wstring(shown), expected[i]);
        EXPECT_EQ(GetMenuItemID(menu, static_cast<int>(i)), static_cast<UINT>(lightning::win32::RecentFileId(i)));
    }
    DestroyMenu(menu);
}

TEST_F(WindowFileTest, OpenRecentListsASavedFileInTheNextWindowAndTakesAMissingOneOff)
{
    // The list is in the user's registry and not in the test's folder, so entries of other tests
    // would still be there.
    ClearRecent();
    start();
    type(TextField::Length, "12");
    const std::string path = pathOf("recent & co.lrisk");
    command(lightning::Command::SaveAs);
    answerFileDialog(path);
    ASSERT_TRUE(WaitFor([&] { return !ReadAll(path).empty(); })) << path << " was not written";
    // The program adds to the list apart from writing the file, so each is waited for. The test
    // reads the same registry value as the program does.
    ASSERT_TRUE(WaitFor([] { return !lightning::win32::RecentFiles().empty(); })) << "not listed";
    EXPECT_EQ(lightning::win32::RecentFiles(), std::vector<std::string>{path});

    PostMessageW(window_, WM_CLOSE, 0, 0);
    restart();
    // The new window starts with the start value, so the 12 that is waited for below can only come
    // from the file.
    EXPECT_EQ(text(TextField::Length), "0");
    // The File menu opening fills Open Recent; its first item opens the file.
    SendMessageW(window_, WM_INITMENUPOPUP, 0, 0);
    // The message before this was sent, so the program has read the list by the time this command
    // arrives.
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(lightning::win32::RecentFileId(0), 0), 0);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Length) == "12"; })) << "Open Recent did not open it";

    // A file that is gone: the message, and it is off the list.
    const std::string gone = writeExample("gone.lrisk", false);
    // Added from the test's process while the window is open. The newest entry goes to the front,
    // so position 0 now means the file that is deleted next, and the menu has to be filled again
    // before that position is used.
    lightning::win32::AddRecentFile(gone);
    ASSERT_EQ(lightning::win32::RecentFiles(), (std::vector<std::string>{gone, path}));
    ASSERT_TRUE(DeleteFileW(Wide(gone).c_str()));
    SendMessageW(window_, WM_INITMENUPOPUP, 0, 0);
    PostMessageW(window_, WM_COMMAND, MAKEWPARAM(lightning::win32::RecentFileId(0), 0), 0);
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no message for a file that is gone";
    EXPECT_NE(MessageOf(dialog).find("\"" + gone + "\" is no longer there; it was taken off Open Recent."),
              std::string::npos)
        << MessageOf(dialog);
    Answer(dialog, IDOK);
    // Only the missing file is taken off. The other entry stays, and the window keeps the
    // assessment it had open.
    EXPECT_EQ(lightning::win32::RecentFiles(), std::vector<std::string>{path});
    EXPECT_EQ(text(TextField::Length), "12");
}

// A visible menu window of the program's thread other than `besides`.
HWND ShownMenu(DWORD thread, HWND besides)
{
    struct Search {
        HWND besides;
        HWND found = nullptr;
    } search{besides};
    EnumThreadWindows(
        thread,
        [](HWND candidate, LPARAM data) -> BOOL {
            auto& search = *reinterpret_cast<Search*>(data);
            if (candidate == search.besides || lstrcmpiW(ClassOf(candidate).c_str(), L"#32768") != 0 ||
                !IsWindowVisible(candidate))
                return TRUE;
            search.found = candidate;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Characters that would act on a menu's text instead of showing in it.
bool ActsOnText(wchar_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF;
}

// Names of any length from the registry: opened by its keys, Open Recent
// in the window stays within half the screen, and each item shows its
// file's name and no control of a name as one.
TEST_F(WindowFileTest, OpenRecentShowsLongAndControllingNamesAsText)
{
    std::wstring deep = L"C:\\sites";
    while (deep.size() < 20000)
        deep += L"\\" + std::wstring(200, L'd');
    deep += L"\\warehouse.lrisk";
    const std::vector<std::wstring> names = {L"C:\\sites\\RTL\u202Eksirl.lrisk",
                                             L"C:\\sites\\\u2067\u200F\u061C\u2066\t\u200E.lrisk", deep};
    const std::wstring value = MultiString(names);
    SetRecentValue(REG_MULTI_SZ, value.data(), static_cast<DWORD>(value.size() * sizeof(wchar_t)));
    start();

    // Alt+F, then R for Open &Recent.
    PostMessageW(window_, WM_SYSCOMMAND, SC_KEYMENU, 'f');
    HWND file = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (file = ShownMenu(process_.dwThreadId, nullptr)) != nullptr; })) << "no File menu";
    PostMessageW(file, WM_CHAR, 'r', 0);
    HWND recent = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (recent = ShownMenu(process_.dwThreadId, file)) != nullptr; }))
        << "no Open Recent menu";
    RECT shown{};
    GetWindowRect(recent, &shown);
    const int screen = GetSystemMetrics(SM_CXSCREEN);
    std::printf("Open Recent: %ld of the screen's %d pixels\n", shown.right - shown.left, screen);
    EXPECT_LE(shown.right - shown.left, screen / 2);
    PostMessageW(window_, WM_CANCELMODE, 0, 0);

    // The items' texts, as the window makes them from the same list.
    std::vector<std::string> paths;
    for (const std::wstring& name : names)
        paths.push_back(Utf8(name));
    HMENU menu = CreatePopupMenu();
    lightning::win32::ShowRecentFiles(menu, paths);
    ASSERT_EQ(GetMenuItemCount(menu), 3);
    std::vector<std::wstring> texts;
    for (int i = 0; i < 3; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        texts.emplace_back(text);
        for (const wchar_t c : texts.back())
            EXPECT_FALSE(ActsOnText(c)) << "U+" << std::hex << static_cast<int>(c) << " in item " << i;
    }
    DestroyMenu(menu);
    EXPECT_EQ(texts[0], L"&1 C:\\sites\\RTL\u2039U+202E\u203Aksirl.lrisk");
    // Too long for the whole name, as the marks take their room.
    EXPECT_EQ(texts[1], L"&2 C:\\\u2026\\\u2039U+2067\u203A\u2039U+200F\u203A\u2039U+061C\u203A\u2039U+2066\u203A"
                        L"\u2039U+0009\u203A\u2039U+200E\u203A.lrisk");
    EXPECT_TRUE(texts[2].starts_with(L"&3 C:\\sites\\")) << Utf8(texts[2]);
    EXPECT_TRUE(texts[2].ends_with(L"\u2026\\warehouse.lrisk")) << Utf8(texts[2]);
    ClearRecent();
}

// The details form's notes under 1 MiB pasted on one line: they keep the
// 64 KiB of UTF-8 an assessment file holds, say so below the field, and
// refuse a letter more; what they kept is saved.
TEST_F(WindowFileTest, NotesTakeWhatTheFileHoldsAndSaySoWhenAPasteIsCut)
{
    const std::string path = writeExample("notes.lrisk", false);
    start(path);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));
    command(lightning::Command::AssessmentDetails);
    HWND dialog = waitForDialog();
    ASSERT_NE(dialog, nullptr) << "no details form";
    HWND notes = FieldAfter(dialog, L"&Notes");
    ASSERT_NE(notes, nullptr);
    HWND said = GetWindow(notes, GW_HWNDNEXT);
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(TextOf(said), L"");

    const auto paste = [&](const std::wstring& text) {
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
        ASSERT_NE(data, nullptr);
        std::memcpy(GlobalLock(data), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
        GlobalUnlock(data);
        ASSERT_NE(SetClipboardData(CF_UNICODETEXT, data), nullptr);
        CloseClipboard();
        SendMessageW(notes, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        const ULONGLONG before = GetTickCount64();
        SendMessageW(notes, WM_PASTE, 0, 0);
        // The field the form shows now, under its caption.
        notes = FieldAfter(dialog, L"&Notes");
        ASSERT_NE(notes, nullptr);
        SendMessageW(notes, WM_GETTEXTLENGTH, 0, 0);
        std::printf("paste of %zu characters: %llu ms\n", text.size(), GetTickCount64() - before);
    };
    const struct Case {
        const char* name;
        std::wstring pasted;
        std::wstring kept;
    } cases[] = {
        {"1 MiB on one line", std::wstring(1 << 20, L'x'), std::wstring(lightning::MaxAssessmentTextBytes, L'x')},
        {"two-byte letters", std::wstring(40000, L'\u00E9'),
         std::wstring(lightning::MaxAssessmentTextBytes / 2, L'\u00E9')},
        {"three-byte letters", std::wstring(30000, L'\u20AC'),
         std::wstring(lightning::MaxAssessmentTextBytes / 3, L'\u20AC')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        paste(c.pasted);
        const std::wstring held = TextOf(notes);
        EXPECT_EQ(held.size(), c.kept.size());
        EXPECT_TRUE(held == c.kept);
        const std::string message = Utf8(TextOf(said));
        EXPECT_NE(message.find("cut"), std::string::npos) << message;
        EXPECT_NE(message.find("64 KiB"), std::string::npos) << message;
    }
    // Line breaks count one byte each, as the file keeps them.
    std::wstring lines;
    for (int i = 0; i < 20000; ++i)
        lines += L"a\tb\r\n";
    paste(lines);
    EXPECT_EQ(TextOf(notes).size(), lightning::MaxAssessmentTextBytes / 4 * 5);

    // Full, the notes take no letter more, and say why.
    paste(std::wstring(1 << 20, L'x'));
    SendMessageW(notes, WM_CHAR, L'y', 0);
    SendMessageW(notes, WM_CHAR, L'\r', 0);
    EXPECT_EQ(TextOf(notes), std::wstring(lightning::MaxAssessmentTextBytes, L'x'));
    EXPECT_NE(Utf8(TextOf(said)).find("full"), std::string::npos) << Utf8(TextOf(said));

    Answer(dialog, IDOK);
    command(lightning::Command::Save);
    ASSERT_TRUE(WaitFor([&] {
        const auto saved = SavedAssessment(path);
        return saved && !saved->details.notes.empty();
    })) << "the notes were not saved";
    EXPECT_EQ(lightning::ReadAssessmentFile(path).details.notes, std::string(lightning::MaxAssessmentTextBytes, 'x'));
}

TEST_F(WindowFileTest, TypingIntoAListCompletesTheFirstItemThatStartsWithIt)
{
    start();
    for (const Field list : ListFields) {
        SCOPED_TRACE(Control(list).name);
        HWND box = control(list);
        // The combo box holds its text in an edit of its own. Characters have to go there, as they
        // do when a person types into the list.
        HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
        ASSERT_NE(field, nullptr);
        std::vector<std::wstring> items;
        for (const auto& item : Control(list).list->items)
            items.push_back(Wide(item.text));
        // What the last item starts with, typed one character at a time
        // into an empty field.
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        // Items before the last may share its first letters, so the item completed can change as
        // more is typed. An item shorter than three characters is simply taken whole.
        const std::wstring typed = items.back().substr(0, 3);
        for (std::size_t length = 1; length <= typed.size(); ++length) {
            SendMessageW(field, WM_CHAR, typed[length - 1], 1);
            const std::wstring sofar = typed.substr(0, length);
            // The expected item is worked out anew for every length: the first in the table's
            // order that starts with what was typed so far, with letter case counting.
            const auto first = std::ranges::find_if(items, [&](const std::wstring& item) {
                return item.starts_with(sofar);
            });
            ASSERT_NE(first, items.end());
            EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), first - items.begin()) << Utf8(sofar);
            EXPECT_EQ(TextOf(field), *first);
            // The rest of the item is selected, after what was typed.
            const auto selection = static_cast<DWORD>(SendMessageW(field, EM_GETSEL, 0, 0));
            // EM_GETSEL packs the start of the selection into the low word and its end into the
            // high word. After two characters of an item that is ten long, they are 2 and 10, so
            // the next character typed replaces the completed part.
            EXPECT_EQ(LOWORD(selection), length);
            EXPECT_EQ(HIWORD(selection), first->size());
        }
        // A character no item goes on with replaces the selection: no item.
        SendMessageW(field, WM_CHAR, L'~', 1);
        // With no match the field keeps exactly what was typed, and the index is CB_ERR even
        // though an item was chosen a moment before.
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(TextOf(field), typed + L"~");
        // Backspace takes it back, and leaves no item chosen.
        SendMessageW(field, WM_CHAR, L'\b', 1);
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), CB_ERR);
        EXPECT_EQ(TextOf(field), typed);
        // Letter case counts: the first letter in the other case chooses
        // only an item that starts with it so.
        SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
        // Swaps the case of the first letter. A character without case comes out unchanged, and
        // the search below then finds the same item as before.
        const auto other = static_cast<wchar_t>(std::iswupper(static_cast<wint_t>(typed[0]))
                                                    ? std::towlower(static_cast<wint_t>(typed[0]))
                                                    : std::towupper(static_cast<wint_t>(typed[0])));
        SendMessageW(field, WM_CHAR, other, 1);
        const auto otherFirst = std::ranges::find_if(items, [&](const std::wstring& item) { return item.front() == other; });
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), otherFirst == items.end() ? CB_ERR : otherFirst - items.begin());
        // Only the first character is compared, as a completed item may follow it. What matters is
        // that the letter was kept in the case it was typed in.
        EXPECT_EQ(TextOf(field).substr(0, 1), std::wstring(1, other));
    }
}

TEST_F(WindowFileTest, AWindowSmallerThanItsControlsScrollsThemTogether)
{
    start();
    // The focus first, which would bring its control into sight later.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(WaitFor([&] { return GetGUIThreadInfo(process_.dwThreadId, &info) && info.hwndFocus != nullptr; }));
    // WM_NULL does nothing, but a sent message is answered only when the program's thread gets to
    // it. Work it was in the middle of, such as that caused by the focus, is done by then.
    SendMessageW(window_, WM_NULL, 0, 0);
    const Place spec{0, 0, MainWindowSpec().frame.width, MainWindowSpec().frame.height};
    HWND length = control(Field::Length);
    HWND compute = control(Field::ComputeButton);
    HWND bar = control(Field::StatusBar);
    // Taken at full size before anything scrolls. The distances below and the return at the end of
    // the test are measured against these two places.
    const Place lengthAt = PlaceOf(length, window_);
    const Place computeAt = PlaceOf(compute, window_);
    EXPECT_EQ(GetWindowLongW(window_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0);

    // As small as the window goes: its least client area is smaller than
    // the controls' area.
    SetWindowPos(window_, nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client{};
    GetClientRect(window_, &client);
    ASSERT_LT(client.right, spec.width);
    // The style bit shows whether the bar is there now, since the window gets and loses its bars
    // as its size changes.
    ASSERT_TRUE(WaitFor([&] { return (GetWindowLongW(window_, GWL_STYLE) & WS_HSCROLL) != 0; })) << "no scroll bar";
    EXPECT_NE(GetWindowLongW(window_, GWL_STYLE) & WS_VSCROLL, 0);

    SendMessageW(window_, WM_HSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    SendMessageW(window_, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // Measured again, because each scroll bar takes its strip from the client area. The far end is
    // reckoned from what is left.
    GetClientRect(window_, &client);
    const Place lengthNow = PlaceOf(length, window_);
    const Place computeNow = PlaceOf(compute, window_);
    // How far the controls moved left and up. With controls 600 wide in a client area of 300, a
    // control at 120 has to end at -180, so dx is 300.
    const int dx = lengthAt.left - lengthNow.left;
    const int dy = lengthAt.top - lengthNow.top;
    // Scrolled to the far end: by what the client area lacks.
    EXPECT_EQ(dx, spec.width - client.right);
    EXPECT_EQ(dy, spec.height - client.bottom);
    // Every control moved with the others.
    EXPECT_EQ(computeNow.left, computeAt.left - dx);
    EXPECT_EQ(computeNow.top, computeAt.top - dy);
    EXPECT_EQ(computeNow.width, computeAt.width);
    // The status bar stays along the bottom edge.
    const Place barNow = PlaceOf(bar, window_);
    EXPECT_EQ(barNow.left, 0);
    EXPECT_EQ(barNow.top + barNow.height, client.bottom);

    // Tab brings each control it visits into sight, whole and above the
    // status bar, scrolling no further than that needs.
    const std::size_t stops = TabChain(MainWindowControls()).size();
    // One step for each stop takes the focus once round, so every control that Tab reaches is
    // checked, including those that were out of sight.
    for (std::size_t i = 0; i < stops; ++i) {
        ASSERT_TRUE(GetGUIThreadInfo(process_.dwThreadId, &info));
        HWND was = info.hwndFocus;
        ASSERT_NE(was, nullptr);
        PostMessageW(was, WM_KEYDOWN, VK_TAB, 1);
        // Bits 30 and 31 mark a key that was down and is being released, with a repeat count of 1,
        // as a real key-up carries them.
        PostMessageW(was, WM_KEYUP, VK_TAB, 0xC0000001);
        ASSERT_TRUE(WaitFor([&] {
            GetGUIThreadInfo(process_.dwThreadId, &info);
            return info.hwndFocus != nullptr && info.hwndFocus != was;
        })) << "Tab did not move the focus";
        // Answered once the window's loop is done with the key.
        SendMessageW(window_, WM_NULL, 0, 0);
        HWND focused = info.hwndFocus;
        // In a list the focus is in the edit inside the combo box. The walk goes up to the
        // window's direct child, because the whole control has to be in sight.
        while (focused != nullptr && GetParent(focused) != window_)
            focused = GetParent(focused);
        ASSERT_NE(focused, nullptr);
        const Place at = PlaceOf(focused, window_);
        const Place barAt = PlaceOf(bar, window_);
        EXPECT_GE(at.left, 0) << i;
        EXPECT_GE(at.top, 0) << i;
        EXPECT_LE(at.left + at.width, client.right) << i;
        // Measured against the bar's top and not the client area's bottom, since a control behind
        // the status bar would be inside the client area and still not be seen.
        EXPECT_LE(at.top + at.height, barAt.top) << i;
    }

    // Large again: no scroll bars, every control back at its place.
    RECT frame{0, 0, spec.width + 40, spec.height + 40};
    // Turns the wanted client size into a window size with borders, caption and menu. The call
    // makes no room for scroll bars, which are still there now, so a further 40 pixels are added
    // each way below.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(window_, GWL_STYLE)), TRUE, 0);
    SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left + 40, frame.bottom - frame.top + 40,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_TRUE(WaitFor([&] { return (GetWindowLongW(window_, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL)) == 0; }))
        << "the scroll bars stayed";
    ExpectPlace(lengthAt, PlaceOf(length, window_), "Length");
    ExpectPlace(computeAt, PlaceOf(compute, window_), "Compute Risks");
}

TEST_F(WindowFileTest, TheSessionEndingAsksAndCancelRefusesIt)
{
    const std::string path = writeExample("session.lrisk", false);
    start(path);
    ASSERT_TRUE(WaitFor([&] { return text(TextField::Height) == "5"; }));
    // Nothing to lose: the session may end, unasked.
    EXPECT_EQ(SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);

    type(TextField::Height, "8");
    // Cancel comes first because it keeps the unsaved height, which gives the second round a
    // question of its own to answer with No.
    for (const int answer : {IDCANCEL, IDNO}) {
        // Neither TRUE nor FALSE, so a result that was never set fails both comparisons.
        LRESULT result = -1;
        // The sent message returns only after the question is answered, so it needs a thread of
        // its own while this one finds the dialog and answers it.
        std::thread asking([&] { result = SendMessageW(window_, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF); });
        HWND question = waitForDialog();
        if (question != nullptr) {
            EXPECT_NE(MessageOf(question).find("Save the changes to \"session.lrisk\" before the session ends?"),
                      std::string::npos)
                << MessageOf(question);
            PostMessageW(question, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
        }
        // Joined before the first ASSERT of the round. An ASSERT returns from the test, and
        // destroying a thread that was not joined would end the whole test program. The join also
        // makes `result` ready to read.
        asking.join();
        ASSERT_NE(question, nullptr) << "no question before the session ends";
        EXPECT_EQ(result, answer == IDCANCEL ? FALSE : TRUE) << "answer " << answer;
        // The question only asks for leave to end. Even after No the window has to stay until the
        // session really ends.
        EXPECT_FALSE(ended());
    }
    // Neither answer wrote the file.
    EXPECT_EQ(lightning::ReadAssessmentFile(path).inputs[TextField::Height], "5");
}

// The pixels of a control as the screen shows them, in rows from the top.
struct ControlPicture {
    int width = 0;
    int height = 0;
    std::vector<DWORD> pixels;

    DWORD at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x] & 0xffffff; }
    bool operator==(const ControlPicture&) const = default;
};

// The control's client area read off the screen: another process's window
// is drawn there, and its own DC would give nothing of it.
ControlPicture PictureOf(HWND control)
{
    RECT client{};
    GetClientRect(control, &client);
    ControlPicture picture{client.right, client.bottom, {}};
    picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        const HGDIOBJ old = SelectObject(memory, bitmap);
        POINT origin{0, 0};
        ClientToScreen(control, &origin);
        BitBlt(memory, 0, 0, picture.width, picture.height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        std::memcpy(picture.pixels.data(), bits, picture.pixels.size() * sizeof(DWORD));
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// The system's DPI as a new program reads it from the user's settings; the
// value there before is put back at the end.
class SystemDpi {
public:
    explicit SystemDpi(DWORD dpi)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_QUERY_VALUE | KEY_SET_VALUE,
                        nullptr, &key_, nullptr);
        DWORD bytes = sizeof before_;
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&before_), &bytes) ==
               ERROR_SUCCESS;
        set_ = RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi) ==
               ERROR_SUCCESS;
    }
    ~SystemDpi()
    {
        if (had_)
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&before_), sizeof before_);
        else
            RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;
    bool set() const { return set_; }

private:
    HKEY key_ = nullptr;
    DWORD before_ = 0;
    bool had_ = false;
    bool set_ = false;
};

class PictureTest : public WindowFileTest {
protected:
    // The control's picture once it differs from `before` and has stayed
    // so while the window answered a message: its painting is done.
    ControlPicture pictureAfter(HWND control, const ControlPicture& before) const
    {
        ControlPicture now = PictureOf(control);
        WaitFor([&] {
            now = PictureOf(control);
            return now != before;
        });
        for (int tries = 0; tries < 100; ++tries) {
            SendMessageW(window_, WM_NULL, 0, 0);
            ControlPicture again = PictureOf(control);
            if (again == now)
                break;
            now = std::move(again);
        }
        return now;
    }

    HWND focused() const
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(process_.dwThreadId, &info);
        return info.hwndFocus;
    }

    // The window in front and the pointer away from it.
    void bringForward() const
    {
        RECT frame{};
        GetWindowRect(window_, &frame);
        SetCursorPos(frame.right + 20, frame.bottom + 20);
        SetForegroundWindow(window_);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == window_; })) << "the window never came to the front";
        ASSERT_TRUE(WaitFor([&] { return focused() != nullptr; }));
    }

    // Tab, as a person goes from control to control, until `target` has the
    // focus.
    void tabTo(HWND target) const
    {
        for (int presses = 0; presses < 30 && focused() != target; ++presses) {
            HWND before = focused();
            INPUT keys[2] = {};
            keys[0].type = keys[1].type = INPUT_KEYBOARD;
            keys[0].ki.wVk = keys[1].ki.wVk = VK_TAB;
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
            ASSERT_TRUE(WaitFor([&] { return focused() != before; })) << "Tab moved nothing";
        }
        ASSERT_EQ(focused(), target);
    }
};

class FocusCueTest : public PictureTest, public testing::WithParamInterface<int> {};

// With the keyboard's focus on "Compute Risks", the dotted focus rectangle
// passes no pixel of the bold caption, at each DPI the window is made for:
// at 120 dpi the caption in its font scaled to 14 pixels is wider in
// proportion than at 96 and reached past where the rectangle stands.
TEST_P(FocusCueTest, TheFocusRectangleOfComputeRisksStaysClearOfItsCaption)
{
    const int dpi = GetParam();
    const SystemDpi system(static_cast<DWORD>(dpi));
    ASSERT_TRUE(system.set());
    start();
    HWND button = control(Field::ComputeButton);
    RECT client{};
    GetClientRect(button, &client);
    const Place& spec = Control(Field::ComputeButton).place;
    // Made at the size for this DPI (its edges scaled, as the window places
    // them): otherwise the setting never took.
    const auto scaled = [dpi](int length) { return MulDiv(length, dpi, 96); };
    ASSERT_EQ(client.right, scaled(spec.left + spec.width) - scaled(spec.left));
    ASSERT_EQ(client.bottom, scaled(spec.top + spec.height) - scaled(spec.top));

    // The pointer away from the window, so that the button is not hot.
    bringForward();
    ASSERT_NE(focused(), button);

    // The button without the focus, then without its caption too: what the
    // caption changes is the caption, anti-aliased edges included.
    const ControlPicture unfocused = pictureAfter(button, {});
    SendMessageW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
    const ControlPicture bare = pictureAfter(button, unfocused);
    const std::wstring caption = Wide(Control(Field::ComputeButton).caption);
    SendMessageW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    ASSERT_TRUE(WaitFor([&] { return PictureOf(button) == unfocused; })) << "the caption did not come back";

    // Tab, as a person goes to the button, so that the focus cues show.
    tabTo(button);
    const ControlPicture focused = pictureAfter(button, unfocused);
    ASSERT_EQ(focused.width, bare.width);
    ASSERT_EQ(focused.height, bare.height);

    RECT text{focused.width, focused.height, -1, -1};
    for (int y = 0; y < bare.height; ++y) {
        for (int x = 0; x < bare.width; ++x) {
            if (unfocused.at(x, y) != bare.at(x, y))
                text = {std::min<LONG>(text.left, x), std::min<LONG>(text.top, y), std::max<LONG>(text.right, x),
                        std::max<LONG>(text.bottom, y)};
        }
    }
    ASSERT_LE(text.left, text.right) << "no caption drawn";
    // The focus rectangle's pixels: those the focus changed on the face
    // (the frame may change its colour with the focus too).
    const DWORD face = bare.at(bare.width / 2, bare.height / 2);
    int dots = 0;
    std::vector<int> crossing;
    RECT dotted{focused.width, focused.height, -1, -1};
    for (int y = 0; y < focused.height; ++y) {
        for (int x = 0; x < focused.width; ++x) {
            if (focused.at(x, y) == unfocused.at(x, y) || bare.at(x, y) != face)
                continue;
            ++dots;
            dotted = {std::min<LONG>(dotted.left, x), std::min<LONG>(dotted.top, y), std::max<LONG>(dotted.right, x),
                      std::max<LONG>(dotted.bottom, y)};
            if (x >= text.left && x <= text.right && y >= text.top && y <= text.bottom &&
                std::find(crossing.begin(), crossing.end(), x) == crossing.end())
                crossing.push_back(x);
        }
    }
    // A rectangle was drawn, around the caption.
    ASSERT_GT(dots, 0) << "no focus rectangle after Tab";
    EXPECT_LT(dotted.left, text.left);
    EXPECT_GT(dotted.right, text.right);
    std::string columns;
    for (const int x : crossing)
        columns += " " + std::to_string(x);
    EXPECT_TRUE(crossing.empty()) << "at " << dpi << " dpi in the " << focused.width << "x" << focused.height
                                  << " button the caption covers x " << text.left << "-" << text.right << ", y "
                                  << text.top << "-" << text.bottom << ", the focus rectangle x " << dotted.left << "-"
                                  << dotted.right << ", y " << dotted.top << "-" << dotted.bottom
                                  << "; it crosses the caption at x" << columns;
    std::printf("%d dpi, %dx%d: caption x %ld-%ld y %ld-%ld, focus rectangle x %ld-%ld y %ld-%ld\n", dpi,
                focused.width, focused.height, text.left, text.right, text.top, text.bottom, dotted.left,
                dotted.right, dotted.top, dotted.bottom);

    // Pressed, it looks pressed, and back as it was when let go.
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EXPECT_NE(pictureAfter(button, focused), focused) << "no pressed look";
    SendMessageW(button, BM_SETSTATE, FALSE, 0);
    EXPECT_TRUE(WaitFor([&] { return PictureOf(button) == focused; })) << "the pressed look stayed";
}

// What a screen reader reads of a control through oleacc, as any client
// asks for it: the object the control's window gives for its client area.
struct AccessibleReading {
    HRESULT got = E_FAIL;
    long role = 0;
    std::wstring name;
    long state = 0;
    std::wstring action;
};

AccessibleReading ReadAccessible(HWND control)
{
    AccessibleReading reading;
    IAccessible* accessible = nullptr;
    reading.got = AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void**>(&accessible));
    if (FAILED(reading.got) || accessible == nullptr)
        return reading;
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT value{};
    if (SUCCEEDED(accessible->get_accRole(self, &value)) && value.vt == VT_I4)
        reading.role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(accessible->get_accState(self, &value)) && value.vt == VT_I4)
        reading.state = value.lVal;
    VariantClear(&value);
    BSTR text = nullptr;
    if (SUCCEEDED(accessible->get_accName(self, &text)) && text != nullptr)
        reading.name = text;
    SysFreeString(text);
    text = nullptr;
    if (SUCCEEDED(accessible->get_accDefaultAction(self, &text)) && text != nullptr)
        reading.action = text;
    SysFreeString(text);
    accessible->Release();
    return reading;
}

// COM for the test's thread, as a screen reader has it.
class ComApartment {
public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment()
    {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

private:
    HRESULT result_;
};

using DefaultButtonTest = PictureTest;

// A screen reader learns that "Compute Risks" is the default push button,
// as of the system's own default push button, and that it is no longer
// the default while the other push button, Reset Values, has the focus;
// it is drawn so too: plain beside the focused Reset Values, as the system
// draws a default button then.
TEST_F(DefaultButtonTest, ComputeRisksIsTheDefaultPushButtonUnlessResetValuesHasTheFocus)
{
    const ComApartment com;
    // The system's own default push button, of this process, for what
    // oleacc gives of one.
    HWND frame = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    HWND system = CreateWindowExW(0, L"BUTTON", L"Compute Risks", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0,
                                  100, 30, frame, nullptr, nullptr, nullptr);
    ASSERT_NE(system, nullptr);
    const AccessibleReading reference = ReadAccessible(system);
    DestroyWindow(frame);
    std::printf("the system's default push button: 0x%lx, role %ld, name \"%ls\", state 0x%lx, action \"%ls\"\n",
                static_cast<unsigned long>(reference.got), reference.role, reference.name.c_str(), reference.state, reference.action.c_str());

    start();
    HWND button = control(Field::ComputeButton);
    HWND reset = control(Field::ResetButton);
    bringForward();
    ASSERT_NE(focused(), button);
    ASSERT_NE(focused(), reset);
    const std::wstring caption = Wide(Control(Field::ComputeButton).caption);

    const AccessibleReading away = ReadAccessible(button);
    ASSERT_HRESULT_SUCCEEDED(away.got);
    EXPECT_EQ(away.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(away.name, caption);
    EXPECT_NE(away.state & STATE_SYSTEM_DEFAULT, 0) << "state 0x" << std::hex << away.state;
    // All the system's own default push button has (Wine's oleacc gives no
    // default state of one, Windows' does), the default state besides.
    ASSERT_HRESULT_SUCCEEDED(reference.got);
    EXPECT_EQ(away.state & reference.state, reference.state)
        << "state 0x" << std::hex << away.state << ", the system's 0x" << reference.state;
    EXPECT_NE(away.state & STATE_SYSTEM_FOCUSABLE, 0) << "state 0x" << std::hex << away.state;
    EXPECT_EQ(away.state & STATE_SYSTEM_FOCUSED, 0) << "state 0x" << std::hex << away.state;
    EXPECT_EQ(away.action, L"Press");
    const ControlPicture asDefault = pictureAfter(button, {});

    tabTo(button);
    const AccessibleReading onIt = ReadAccessible(button);
    EXPECT_NE(onIt.state & STATE_SYSTEM_DEFAULT, 0) << "state 0x" << std::hex << onIt.state;
    EXPECT_NE(onIt.state & STATE_SYSTEM_FOCUSED, 0) << "state 0x" << std::hex << onIt.state;

    tabTo(reset);
    const AccessibleReading besideReset = ReadAccessible(button);
    EXPECT_EQ(besideReset.role, ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(besideReset.state & (STATE_SYSTEM_DEFAULT | STATE_SYSTEM_FOCUSED), 0)
        << "state 0x" << std::hex << besideReset.state;
    // Reset Values, the system's push button, is what Enter presses now.
    const AccessibleReading resetReading = ReadAccessible(reset);
    EXPECT_NE(resetReading.state & STATE_SYSTEM_FOCUSED, 0) << "state 0x" << std::hex << resetReading.state;
    const ControlPicture plain = pictureAfter(button, asDefault);
    EXPECT_NE(plain, asDefault) << "Compute Risks still looks the default beside the focused Reset Values";

    // The focus on a field again: the default once more, in look and state.
    tabTo(control(TabChain(MainWindowControls()).front()));
    EXPECT_TRUE(WaitFor([&] { return PictureOf(button) == asDefault; })) << "the default look did not come back";
    EXPECT_NE(ReadAccessible(button).state & STATE_SYSTEM_DEFAULT, 0);
}

// Whether the theme draws a push button of `size` the same in two states.
bool ThemeDrawsAlike(int one, int other, SIZE size)
{
    HTHEME theme = OpenThemeData(nullptr, L"BUTTON");
    if (theme == nullptr)
        return true;
    const auto draw = [&](int state) {
        std::vector<DWORD> pixels(static_cast<std::size_t>(size.cx) * size.cy);
        HDC dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof info.bmiHeader, size.cx, -size.cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (bitmap != nullptr) {
            const HGDIOBJ old = SelectObject(dc, bitmap);
            RECT all{0, 0, size.cx, size.cy};
            FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
            DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &all, nullptr);
            GdiFlush();
            std::memcpy(pixels.data(), bits, pixels.size() * sizeof(DWORD));
            SelectObject(dc, old);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
        return pixels;
    };
    const bool alike = draw(one) == draw(other);
    CloseThemeData(theme);
    return alike;
}

// With a theme the button lights up under the pointer, as the system's
// push buttons do, and goes back as the pointer leaves.
TEST_F(DefaultButtonTest, ComputeRisksLightsUpUnderThePointer)
{
    start();
    HWND button = control(Field::ComputeButton);
    bringForward();
    const ControlPicture away = pictureAfter(button, {});
    RECT place{};
    GetWindowRect(button, &place);
    const auto moveTo = [](int x, int y) {
        SetCursorPos(x, y);
        INPUT move{};
        move.type = INPUT_MOUSE;
        move.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
        move.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
        move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return SendInput(1, &move, sizeof move) == 1;
    };
    if (!IsThemeActive()) {
        // Without a theme a push button has no hot look, the system's
        // neither: nothing to compare.
        GTEST_SKIP() << "no theme: push buttons have no hot look";
    }
    // The system's push button beside it, Reset Values, for what the
    // pointer's coming changes of one here.
    HWND reset = control(Field::ResetButton);
    const ControlPicture resetAway = pictureAfter(reset, {});
    RECT resetPlace{};
    GetWindowRect(reset, &resetPlace);
    ASSERT_TRUE(moveTo((resetPlace.left + resetPlace.right) / 2, (resetPlace.top + resetPlace.bottom) / 2));
    const bool systemLightsUp = WaitFor([&] { return PictureOf(reset) != resetAway; });
    std::printf("the system's push button %s under the pointer\n", systemLightsUp ? "lights up" : "stays as it was");

    ASSERT_TRUE(moveTo((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    EXPECT_TRUE(WaitFor([&] { return PictureOf(reset) == resetAway; })) << "Reset Values stayed lit";
    // Over the default button as it stands; the theme may light a default
    // button as it marks one (Wine's does), and then only the plain one
    // below shows the change.
    const SIZE size{away.width, away.height};
    if (!ThemeDrawsAlike(PBS_HOT, PBS_DEFAULTED, size)) {
        const ControlPicture hot = pictureAfter(button, away);
        EXPECT_NE(hot, away) << "no hot look under the pointer";
    }
    GetWindowRect(window_, &place);
    const POINT off{place.right + 20, place.bottom + 20};
    ASSERT_TRUE(moveTo(off.x, off.y));
    EXPECT_TRUE(WaitFor([&] { return PictureOf(button) == away; })) << "the hot look stayed";

    // The plain button, beside the focused Reset Values: lit under the
    // pointer, plain again once it leaves.
    tabTo(reset);
    const ControlPicture plain = pictureAfter(button, away);
    ASSERT_FALSE(ThemeDrawsAlike(PBS_HOT, PBS_NORMAL, size));
    GetWindowRect(button, &place);
    ASSERT_TRUE(moveTo((place.left + place.right) / 2, (place.top + place.bottom) / 2));
    const ControlPicture hot = pictureAfter(button, plain);
    EXPECT_NE(hot, plain) << "no hot look under the pointer";
    ASSERT_TRUE(moveTo(off.x, off.y));
    EXPECT_TRUE(WaitFor([&] { return PictureOf(button) == plain; })) << "the hot look stayed";
}

INSTANTIATE_TEST_SUITE_P(AtDpi, FocusCueTest, testing::Values(96, 120, 144),
                         [](const testing::TestParamInfo<int>& dpi) { return std::to_string(dpi.param); });

} // namespace

// The tests need the program's path, which gtest's ready-made main would not take, so they have a
// main of their own.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // InitGoogleTest takes its own options out of argv first, so what must remain is the test's
    // name and one path. Options such as a filter may therefore be given as well.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s lightning-risk.exe\n", argv[0]);
        return 2;
    }
    // A path of the build machine's ("/work/...") is one of Wine's drive Z:.
    ProgramPath = argv[1];
    if (!ProgramPath.empty() && ProgramPath.front() == '/') {
        // "/work/lightning-risk.exe" becomes "\work\lightning-risk.exe" and then
        // "Z:\work\lightning-risk.exe". A path that does not begin with a slash is used as it was
        // given.
        std::replace(ProgramPath.begin(), ProgramPath.end(), '/', '\\');
        ProgramPath = "Z:" + ProgramPath;
    }
    return RUN_ALL_TESTS();
}
