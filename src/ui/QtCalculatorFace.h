#pragma once

#include <array>
#include <string>

#include <QColor>
#include <QPalette>

#include "calculator/CalculatorFace.h"

class QLineEdit;
class QCheckBox;

namespace lightning {

class AutoSizeLabel;
class AutoCompleteComboBox;
class MainWindow;
class RadioGroup;
class StatusBar;

// The colour that a named colour stands for; clBtnText is the palette's
// button-text colour.
QColor ToQColor(Colour colour, const QPalette& palette);

// The calculator as the commands see it, over the controls of the window.
// Every setter leaves a control alone when it already holds the value.
class QtCalculatorFace : public CalculatorFace {
public:
    explicit QtCalculatorFace(MainWindow& window);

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
    QLineEdit* edit(TextField field) const;
    AutoSizeLabel* label(TextField field) const;
    AutoCompleteComboBox* listBox(ListField list) const;

    MainWindow& window_;
    // The texts last asked for, in UTF-8.
    mutable std::array<std::string, static_cast<std::size_t>(TextField::ScaledInverseStrikes) + 1> utf8_;
};

} // namespace lightning
