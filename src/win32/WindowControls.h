#pragma once

// The window's controls as the calculator face and the window share them:
// one handle per field of the control table, the edits' labels, the radio
// items, the fonts and the colours the face asks for. Windows only.

#include <windows.h>

#include <array>
#include <string>

#include "calculator/ControlTable.h"

namespace lightning::win32 {

inline constexpr int FieldCount = static_cast<int>(Field::ScaledInverseStrikesOneOver) + 1;

// A control's identifier is its field's: the window's tests find a control
// by it as well as by its label.
constexpr int ControlId(Field field) { return 1000 + static_cast<int>(field); }
// The radio items of Field::ExperimentalValues, by item.
constexpr int RadioItemId(int item) { return 2000 + item; }

struct WindowControls {
    HWND window = nullptr;
    std::array<HWND, FieldCount> controls{};
    std::array<HWND, FieldCount> editLabels{}; // a LabeledEdit's STATIC
    std::array<HWND, ExperimentalValuesItems.size()> radioItems{};
    HFONT regular = nullptr;
    HFONT bold = nullptr;
    Colour riskColour = Colour::WindowText;
    bool riskBold = false;
    Colour statusColour = Colour::BtnText;
    std::string statusSimpleText;

    HWND operator[](Field field) const { return controls[static_cast<std::size_t>(field)]; }
};

COLORREF ToColorRef(Colour colour);

// A label's size follows its text in its font, as the Qt window's labels
// adjust theirs; the left and top stay.
void FitLabelToText(HWND label);

} // namespace lightning::win32
