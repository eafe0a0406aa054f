#pragma once

#include <string>
#include <string_view>

#include "calculator/Field.h"
#include "model/RiskModel.h"

namespace lightning {

// What the commands see of the calculator: the window is one implementation,
// a plain record for tests and the command line is another. Texts are UTF-8.
// Setting a value that a control already holds must change nothing.
class CalculatorFace {
public:
    virtual ~CalculatorFace() = default;

    // Valid until the field's text changes or is asked for again.
    virtual std::string_view text(TextField field) const = 0;
    virtual void setText(TextField field, std::string_view text) = 0;
    // The string that holds the text of `field`, for a command to write a
    // figure straight into, or nullptr where a text can only be set (a
    // window's controls). Writing there is setting the text.
    virtual std::string* textStorage(TextField /*field*/) { return nullptr; }

    virtual bool useMeasurements() const = 0;          // Field::UseMeasurements
    virtual void setUseMeasurements(bool checked) = 0;

    virtual int experimentalValuesIndex() const = 0;   // Field::ExperimentalValues's item
    virtual void setExperimentalValuesIndex(int index) = 0;

    // A selection list (Field::OccupancyList ...): the selected item's
    // index, -1 for none, and the text the list's field shows.
    virtual int listIndex(ListField list) const = 0;
    virtual std::string listText(ListField list) const = 0;
    // Chooses item `index` of a list, as the open list does; -1 leaves
    // `text` in its field with no item chosen, as typing it would.
    virtual void selectListItem(ListField list, int index, std::string_view text) = 0;

    virtual void setRiskFontColour(Colour colour) = 0; // Field::Risk's font
    virtual void setRiskFontBold(bool bold) = 0;

    virtual void setStatusColour(Colour colour) = 0;   // Field::StatusBar's font colour
    virtual void setStatusSimpleText(std::string_view text) = 0;
    virtual void setPanelText(int panel, std::string_view text) = 0;
};

} // namespace lightning
