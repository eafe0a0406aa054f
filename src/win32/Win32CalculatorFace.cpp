#include "win32/Win32CalculatorFace.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"

namespace lightning::win32 {

using lightning::windows::Utf8;
using lightning::windows::Wide;

std::wstring WindowText(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

COLORREF ToColorRef(Colour colour)
{
    switch (colour) {
    case Colour::Navy: return RGB(0x00, 0x00, 0x80);
    case Colour::Green: return RGB(0x00, 0x80, 0x00);
    case Colour::Red: return RGB(0xFF, 0x00, 0x00);
    case Colour::BtnText: return GetSysColor(COLOR_BTNTEXT);
    case Colour::WindowText: break;
    }
    return GetSysColor(COLOR_WINDOWTEXT);
}

void FitLabelToText(HWND label)
{
    const std::wstring text = WindowText(label);
    HDC dc = GetDC(label);
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, extent.cx, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

std::string_view Win32CalculatorFace::text(TextField field) const
{
    std::string& utf8 = utf8_[static_cast<std::size_t>(field)];
    utf8 = Utf8(WindowText(controls_[field]));
    return utf8;
}

void Win32CalculatorFace::setText(TextField field, std::string_view text)
{
    HWND control = controls_[field];
    const std::wstring wanted = Wide(text);
    if (WindowText(control) == wanted)
        return;
    SetWindowTextW(control, wanted.c_str());
    if (Control(field).kind == ControlKind::Label)
        FitLabelToText(control);
}

bool Win32CalculatorFace::useMeasurements() const
{
    return SendMessageW(controls_[Field::UseMeasurements], BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void Win32CalculatorFace::setUseMeasurements(bool checked)
{
    if (useMeasurements() != checked)
        SendMessageW(controls_[Field::UseMeasurements], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

int Win32CalculatorFace::experimentalValuesIndex() const
{
    for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
        if (SendMessageW(controls_.radioItems[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
            return static_cast<int>(i);
    }
    return -1;
}

void Win32CalculatorFace::setExperimentalValuesIndex(int index)
{
    if (experimentalValuesIndex() == index)
        return;
    for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
        SendMessageW(controls_.radioItems[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

// The item chosen is the one whose text the field shows: typing into the
// field leaves the list's selection behind it, and a typed text that is an
// item's whole text chooses that item, as the Qt window's list does.
int Win32CalculatorFace::listIndex(ListField list) const
{
    HWND box = controls_[list];
    const std::wstring shown = WindowText(box);
    const auto selected = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    auto itemText = [box](int item) {
        const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        const auto copied = SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        return text;
    };
    if (selected >= 0 && selected < count && itemText(selected) == shown)
        return selected;
    for (int item = 0; item < count; ++item) {
        if (itemText(item) == shown)
            return item;
    }
    return -1;
}

std::string Win32CalculatorFace::listText(ListField list) const
{
    return Utf8(WindowText(controls_[list]));
}

void Win32CalculatorFace::selectListItem(ListField list, int index, std::string_view text)
{
    HWND box = controls_[list];
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    if (index >= 0 && index < count) {
        if (listIndex(list) != index || SendMessageW(box, CB_GETCURSEL, 0, 0) != index)
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        return;
    }
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(box, Wide(text).c_str());
}

void Win32CalculatorFace::setRiskFontColour(Colour colour)
{
    if (controls_.riskColour == colour)
        return;
    controls_.riskColour = colour;
    InvalidateRect(controls_[Field::Risk], nullptr, TRUE);
}

void Win32CalculatorFace::setRiskFontBold(bool bold)
{
    if (controls_.riskBold == bold)
        return;
    controls_.riskBold = bold;
    SendMessageW(controls_[Field::Risk], WM_SETFONT,
                 reinterpret_cast<WPARAM>(bold ? controls_.bold : controls_.regular), TRUE);
}

void Win32CalculatorFace::setStatusColour(Colour colour)
{
    if (controls_.statusColour == colour)
        return;
    controls_.statusColour = colour;
    InvalidateRect(controls_[Field::StatusBar], nullptr, TRUE);
}

void Win32CalculatorFace::setStatusSimpleText(std::string_view text)
{
    // Kept, as the Qt window keeps it: the bar shows its panels.
    controls_.statusSimpleText.assign(text);
}

void Win32CalculatorFace::setPanelText(int panel, std::string_view text)
{
    HWND bar = controls_[Field::StatusBar];
    const std::wstring wanted = Wide(text);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(length);
    if (shown != wanted)
        SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(wanted.c_str()));
}

} // namespace lightning::win32
