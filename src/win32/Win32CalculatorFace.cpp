/*
 * Reads and writes a window's Win32 controls for callers that speak UTF-8, item indexes and colour
 * names. Getters ask the controls through window messages; between holdReads and releaseReads the
 * answers are kept, so a repeated read costs no further message. Setters first compare with what
 * the control shows or what was last recorded, and leave it alone when nothing changes. After a
 * write to a control whose reads are kept, the setter drops the kept answers, so the next read
 * asks again. Colours and the bold flag have no control to be read from and live in controls_.
 */
#include "win32/Win32CalculatorFace.h"

#include <commctrl.h>

#include "platform/windows/WideText.h"

namespace lightning::win32 {

using lightning::windows::Utf8;
using lightning::windows::Wide;

std::wstring WindowText(HWND window)
{
    // The reported length leaves out the terminating null and may exceed the real text, so the
    // buffer gets one more place and the copied count decides the final size: "abc" gives 3, a
    // buffer of 4, then a string of 3. An empty text or a failed copy gives an empty string.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

COLORREF ToColorRef(Colour colour)
{
    // System colours are looked up on each call, so a changed scheme is followed. WindowText
    // shares the final return with values outside the enumeration.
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
    // A fresh device context doesn't carry the control's font, so it is selected before measuring,
    // and the old one is put back before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(label, WM_GETFONT, 0, 0)));
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    // The height comes from the font, not from the text, so an empty label shrinks to zero width
    // but keeps its line height.
    SetWindowPos(label, nullptr, 0, 0, extent.cx, metrics.tmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32CalculatorFace::holdReads()
{
    // Getters may fill their slots outside a hold too, and those values can be stale by now, so
    // they are dropped as the hold begins. Holds don't nest: a single release ends them.
    held_ = true;
    forgetReads();
}

void Win32CalculatorFace::releaseReads()
{
    held_ = false;
    forgetReads();
}

void Win32CalculatorFace::forgetReads()
{
    utf8Kept_.fill(false);
    for (auto& kept : shown_)
        kept.reset();
    for (auto& kept : listIndex_)
        kept.reset();
    useMeasurements_.reset();
    experimentalValuesIndex_.reset();
}

const std::wstring& Win32CalculatorFace::shown(Field field) const
{
    std::optional<std::wstring>& kept = shown_[static_cast<std::size_t>(field)];
    // The reference returned points into the field's slot, so it lasts only until that field is
    // read anew or forgotten.
    if (!held_ || !kept)
        kept = WindowText(controls_[field]);
    return *kept;
}

void Win32CalculatorFace::forget(Field field)
{
    // The UTF-8 text and the list index are derived from the shown text, so they must go with it.
    // Text fields use their own number as slot, while list fields are mapped by ListSlot.
    shown_[static_cast<std::size_t>(field)].reset();
    if (IsTextField(field))
        utf8Kept_[static_cast<std::size_t>(field)] = false;
    if (IsListField(field))
        listIndex_[ListSlot(field)].reset();
}

std::string_view Win32CalculatorFace::text(TextField field) const
{
    const auto slot = static_cast<std::size_t>(field);
    std::string& utf8 = utf8_[slot];
    if (!held_ || !utf8Kept_[slot]) {
        utf8 = Utf8(shown(field));
        // Marked as kept only during a hold; outside one, each call converts again and overwrites
        // the string that earlier views of this field point to.
        utf8Kept_[slot] = held_;
    }
    return utf8;
}

void Win32CalculatorFace::setText(TextField field, std::string_view text)
{
    HWND control = controls_[field];
    const std::wstring wanted = Wide(text);
    if (shown(field) == wanted)
        return;
    SetWindowTextW(control, wanted.c_str());
    forget(field);
    if (Control(field).kind == ControlKind::Label)
        FitLabelToText(control);
}

bool Win32CalculatorFace::useMeasurements() const
{
    if (!held_ || !useMeasurements_)
        useMeasurements_ = SendMessageW(controls_[Field::UseMeasurements], BM_GETCHECK, 0, 0) == BST_CHECKED;
    return *useMeasurements_;
}

void Win32CalculatorFace::setUseMeasurements(bool checked)
{
    if (useMeasurements() == checked)
        return;
    SendMessageW(controls_[Field::UseMeasurements], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    useMeasurements_.reset();
}

int Win32CalculatorFace::experimentalValuesIndex() const
{
    if (held_ && experimentalValuesIndex_)
        return *experimentalValuesIndex_;
    // Stays -1 when no button is checked.
    int index = -1;
    for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
        if (SendMessageW(controls_.radioItems[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
            index = static_cast<int>(i);
            break;
        }
    }
    experimentalValuesIndex_ = index;
    return index;
}

void Win32CalculatorFace::setExperimentalValuesIndex(int index)
{
    if (experimentalValuesIndex() == index)
        return;
    // BM_SETCHECK doesn't clear the other buttons of a group, so each one is set: index 1 of three
    // sends unchecked, checked, unchecked. An index of -1 clears them all.
    for (std::size_t i = 0; i < controls_.radioItems.size(); ++i) {
        SendMessageW(controls_.radioItems[i], BM_SETCHECK,
                     static_cast<int>(i) == index ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    experimentalValuesIndex_.reset();
}

// The item chosen is the one whose text the field shows: typing into the
// field leaves the list's selection behind it, and a typed text that is an
// item's whole text chooses that item, as the Qt window's list does.
int Win32CalculatorFace::listIndex(ListField list) const
{
    std::optional<int>& kept = listIndex_[ListSlot(list)];
    if (held_ && kept)
        return *kept;
    HWND box = controls_[list];
    const std::wstring& shown = this->shown(list);
    const auto selected = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    auto itemText = [box](int item) {
        const auto length = SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(item), 0);
        std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
        const auto copied = SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
        return text;
    };
    kept = -1;
    // The list's own selection is tried first, so that equal items don't confuse it: with "A",
    // "B", "A" and the third selected, the result is 2, where the search from the top would give
    // 0.
    if (selected >= 0 && selected < count && itemText(selected) == shown) {
        kept = selected;
    } else {
        for (int item = 0; item < count; ++item) {
            if (itemText(item) == shown) {
                kept = item;
                break;
            }
        }
    }
    return *kept;
}

std::string Win32CalculatorFace::listText(ListField list) const
{
    return Utf8(shown(list));
}

void Win32CalculatorFace::selectListItem(ListField list, int index, std::string_view text)
{
    HWND box = controls_[list];
    const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
    if (index >= 0 && index < count) {
        // Both are compared because a typed text can match an item that the list itself hasn't
        // selected: listIndex then already equals index while CB_GETCURSEL still gives -1.
        if (listIndex(list) != index || SendMessageW(box, CB_GETCURSEL, 0, 0) != index) {
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
            forget(list);
        }
        return;
    }
    // Removing the selection also clears the combo box's edit field, so the text must be set
    // afterwards.
    SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SetWindowTextW(box, Wide(text).c_str());
    forget(list);
}

void Win32CalculatorFace::setRiskFontColour(Colour colour)
{
    if (controls_.riskColour == colour)
        return;
    // Recording the colour changes nothing on screen by itself; the invalidation makes the control
    // paint again.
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
    // The low word holds the length and the high word the drawing style. SB_GETTEXTW takes no
    // buffer size, so the buffer must be sized from this length, plus the terminating null.
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0));
    std::wstring shown(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(shown.data()));
    shown.resize(length);
    if (shown != wanted)
        SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(wanted.c_str()));
}

} // namespace lightning::win32
