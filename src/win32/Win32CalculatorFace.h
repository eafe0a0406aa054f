#pragma once

// The calculator face over the window's native controls: texts are UTF-8
// for the commands and UTF-16 at the system's calls. Windows only.

#include <array>
#include <optional>
#include <string>

#include "calculator/CalculatorFace.h"
#include "win32/WindowControls.h"

namespace lightning::win32 {

class Win32CalculatorFace final : public CalculatorFace {
public:
    explicit Win32CalculatorFace(WindowControls& controls) : controls_(controls) {}

    std::string_view text(TextField field) const override;
    void setText(TextField field, std::string_view text) override;
    bool useMeasurements() const override;
    void setUseMeasurements(bool checked) override;
    int experimentalValuesIndex() const override;
    void setExperimentalValuesIndex(int index) override;
    int listIndex(ListField list) const override;
    std::string listText(ListField list) const override;
    void selectListItem(ListField list, int index, std::string_view text) override;
    void setRiskFontColour(Colour colour) override;
    void setRiskFontBold(bool bold) override;
    void setStatusColour(Colour colour) override;
    void setStatusSimpleText(std::string_view text) override;
    void setPanelText(int panel, std::string_view text) override;

    // Within one command only the face changes the controls, and a command
    // reads each many times over (the assessment before and after, the run
    // itself): while held, what the face read from a control it keeps until
    // it writes that control, and each control is asked once. Outside a
    // hold every read asks the control. forgetReads() drops what was kept,
    // for when the window could change under the hold (a dialog shown).
    void holdReads();
    void releaseReads();
    void forgetReads();

private:
    // The text a text field or a list's field shows.
    const std::wstring& shown(Field field) const;
    void forget(Field field);

    WindowControls& controls_;
    bool held_ = false;
    mutable std::array<std::string, TextFieldCount> utf8_;
    mutable std::array<bool, TextFieldCount> utf8Kept_{};
    mutable std::array<std::optional<std::wstring>, FieldCount> shown_;
    mutable std::array<std::optional<int>, ListCount> listIndex_;
    mutable std::optional<bool> useMeasurements_;
    mutable std::optional<int> experimentalValuesIndex_;
};

// Holds the face's reads for the life of a command.
class HeldReads {
public:
    explicit HeldReads(Win32CalculatorFace& face) : face_(face) { face_.holdReads(); }
    ~HeldReads() { face_.releaseReads(); }
    HeldReads(const HeldReads&) = delete;
    HeldReads& operator=(const HeldReads&) = delete;

private:
    Win32CalculatorFace& face_;
};

// The text of a window (an edit, a label, a list's field) as UTF-16.
std::wstring WindowText(HWND window);

} // namespace lightning::win32
