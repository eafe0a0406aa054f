#pragma once

// The calculator face over the window's native controls: texts are UTF-8
// for the commands and UTF-16 at the system's calls. Windows only.

#include <array>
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

private:
    WindowControls& controls_;
    mutable std::array<std::string, TextFieldCount> utf8_;
};

// The text of a window (an edit, a label, a list's field) as UTF-16.
std::wstring WindowText(HWND window);

} // namespace lightning::win32
