// lightning-risk.exe under the user's regional marks: for each set of
// decimal and group marks in the user's settings (sDecimal and sThousand
// of HKCU "Control Panel\International"), the window is started fresh,
// inputs written with those marks are typed in, Compute Risks is clicked,
// and every text, list and panel the window shows is compared with what the
// same commands give on a CalculatorRecord under the same marks. The
// settings are put back as they were. Windows only (run under Wine on a
// virtual screen, in a Wine prefix of this test's own).
#include <windows.h>

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DriverSupport.h"
#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "numtext/RegionalMarks.h"
#include "platform/windows/WideText.h"
#include "win32/WindowControls.h"

namespace {

using lightning::CalculatorRecord;
using lightning::Control;
using lightning::Field;
using lightning::ListFields;
using lightning::RegionalMarks;
using lightning::TextField;
using lightning::TextFieldCount;
using lightning::windows::Utf8;
using lightning::windows::Wide;
using lightning::win32::ControlId;
using lightning::win32::RadioItemId;
using lightning::win32::test::PanelText;
using lightning::win32::test::TextOf;
using lightning::win32::test::WaitFor;

std::string ProgramPath; // lightning-risk.exe, as a Windows path

constexpr wchar_t InternationalKey[] = L"Control Panel\\International";

// A value of the user's regional settings, or nothing when it is not set.
std::optional<std::wstring> ReadSetting(const wchar_t* name)
{
    wchar_t value[64] = {};
    DWORD bytes = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, InternationalKey, name, RRF_RT_REG_SZ, nullptr, value, &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(value);
}

bool WriteSetting(const wchar_t* name, const std::optional<std::wstring>& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, InternationalKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    LSTATUS status = ERROR_SUCCESS;
    if (value) {
        status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                                static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
        const LSTATUS deleted = RegDeleteValueW(key, name);
        status = deleted == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : deleted;
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

// The window of one start of the program, closed at the end of its scope.
class StartedWindow {
public:
    StartedWindow()
    {
        std::wstring commandLine = L"\"" + Wide(ProgramPath) + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started_ = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process_) != FALSE;
        if (!started_)
            return;
        WaitFor([this] {
            window_ = FindWindowW(L"LightningRiskWindow", nullptr);
            DWORD owner = 0;
            if (window_ != nullptr)
                GetWindowThreadProcessId(window_, &owner);
            return window_ != nullptr && owner == process_.dwProcessId && IsWindowVisible(window_);
        });
    }

    ~StartedWindow()
    {
        if (!started_)
            return;
        if (window_ != nullptr)
            PostMessageW(window_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(process_.hProcess, 60000) != WAIT_OBJECT_0)
            TerminateProcess(process_.hProcess, 1);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }

    StartedWindow(const StartedWindow&) = delete;
    StartedWindow& operator=(const StartedWindow&) = delete;

    bool shown() const { return started_ && window_ != nullptr; }
    HWND control(Field field) const { return GetDlgItem(window_, ControlId(field)); }

    std::string panelText(int panel) const
    {
        return PanelText(control(Field::StatusBar), process_.dwProcessId, panel);
    }

    void type(TextField field, const std::string& text, CalculatorRecord& record) const
    {
        const std::wstring wide = Wide(text);
        SendMessageW(control(field), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
        record.setText(field, text);
    }

    // Every text, tick, list and panel the window shows against the record.
    void expectShows(const CalculatorRecord& record, const std::string& what) const
    {
        for (int i = 0; i < TextFieldCount; ++i) {
            const auto field = static_cast<TextField>(i);
            EXPECT_EQ(Utf8(TextOf(control(field))), record[field]) << what << ", " << Control(field).name;
        }
        for (const Field list : ListFields) {
            EXPECT_EQ(SendMessageW(control(list), CB_GETCURSEL, 0, 0), record.listIndex(list))
                << what << ", " << Control(list).name;
            EXPECT_EQ(Utf8(TextOf(control(list))), record.listText(list)) << what << ", " << Control(list).name;
        }
        EXPECT_EQ(SendMessageW(control(Field::UseMeasurements), BM_GETCHECK, 0, 0) == BST_CHECKED,
                  record.useMeasurements())
            << what;
        for (int item = 0; item < 2; ++item) {
            EXPECT_EQ(SendMessageW(GetDlgItem(window_, RadioItemId(item)), BM_GETCHECK, 0, 0) == BST_CHECKED,
                      record.experimentalValuesIndex() == item)
                << what;
        }
        EXPECT_EQ(panelText(0), record.panels[0]) << what;
        EXPECT_EQ(panelText(1), record.panels[1]) << what;
    }

private:
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
    bool started_ = false;
};

// One set of marks in the user's settings.
struct MarkSet {
    const wchar_t* decimal;
    const wchar_t* group;
};

// Inputs, with "#" where the decimal mark goes.
struct Inputs {
    const char* thunderDays;
    const char* length;
    const char* width;
    const char* height;
};

constexpr MarkSet MarkSets[] = {{L".", L","}, {L",", L"."}};
constexpr Inputs Runs[] = {
    {"30", "10", "10", "5"},
    {"42#5", "120#25", "85#5", "31#75"},
    {"2#5", "0#5", "0#25", "0#125"},
};

std::string WithMark(const char* text, const std::string& decimal)
{
    std::string result;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c == '#')
            result += decimal;
        else
            result += *c;
    }
    return result;
}

class WindowMarksTest : public testing::TestWithParam<MarkSet> {
protected:
    void SetUp() override
    {
        oldDecimal_ = ReadSetting(L"sDecimal");
        oldGroup_ = ReadSetting(L"sThousand");
        ASSERT_TRUE(WriteSetting(L"sDecimal", std::wstring(GetParam().decimal)));
        ASSERT_TRUE(WriteSetting(L"sThousand", std::wstring(GetParam().group)));
    }

    void TearDown() override
    {
        WriteSetting(L"sDecimal", oldDecimal_);
        WriteSetting(L"sThousand", oldGroup_);
    }

    std::optional<std::wstring> oldDecimal_;
    std::optional<std::wstring> oldGroup_;
};

TEST_P(WindowMarksTest, AStartedWindowComputesWithTheUsersMarks)
{
    const RegionalMarks marks{Utf8(GetParam().decimal), Utf8(GetParam().group)};
    const std::string what = "decimal \"" + marks.decimal + "\", group \"" + marks.group + "\"";
    StartedWindow window;
    ASSERT_TRUE(window.shown()) << what << ": the window never showed";

    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    window.expectShows(record, what + ", at start");
    for (const Inputs& run : Runs) {
        const std::string inputs = what + ", inputs " + run.thunderDays + " " + run.length + " " + run.width + " " +
                                   run.height;
        window.type(TextField::ThunderDays, WithMark(run.thunderDays, marks.decimal), record);
        window.type(TextField::Length, WithMark(run.length, marks.decimal), record);
        window.type(TextField::Width, WithMark(run.width, marks.decimal), record);
        window.type(TextField::Height, WithMark(run.height, marks.decimal), record);
        SendMessageW(window.control(Field::ComputeButton), BM_CLICK, 0, 0);
        lightning::ComputeRisks(record, marks);
        // The marks must show in what is compared, or the comparison could
        // not tell one set from the other.
        EXPECT_NE(record[TextField::Risk].find(marks.decimal), std::string::npos) << inputs;
        window.expectShows(record, inputs);
    }
}

INSTANTIATE_TEST_SUITE_P(UserSettings, WindowMarksTest, testing::ValuesIn(MarkSets),
                         [](const testing::TestParamInfo<MarkSet>& info) {
                             return std::string(info.param.decimal[0] == L'.' ? "PointDecimal" : "CommaDecimal");
                         });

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
