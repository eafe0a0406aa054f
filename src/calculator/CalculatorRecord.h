#pragma once

#include <array>
#include <string>

#include "calculator/CalculatorFace.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// Everything the window shows that the commands read or write, as plain
// values, compared member by member.
struct CalculatorState {
    static constexpr int TextFieldCount = static_cast<int>(TextField::ScaledInverseStrikes) + 1;

    std::array<std::string, TextFieldCount> texts;
    bool measurements = false;
    int experimentalValues = 0;
    // Per list, by its slot (ListSlot): the item chosen, and what a list
    // with no item chosen shows in its field; empty while an item is
    // chosen, whose text the list shows (shownListText).
    std::array<int, ListCount> lists{};
    std::array<std::string, ListCount> typedListTexts;
    Colour riskColour = Colour::WindowText;
    bool riskBold = false;
    Colour statusColour = Colour::BtnText;
    std::string statusSimpleText;
    std::array<std::string, 2> panels;

    friend bool operator==(const CalculatorState&, const CalculatorState&) = default;
};

// The calculator's state without a window. The command line computes on it,
// and tests compare it whole.
struct CalculatorRecord final : CalculatorState, CalculatorFace {
    // The window as it opens: "0" and the zero text of the marks in the
    // lightning inputs, "0" in the dimensions, "1" in the three "1 /"
    // figures, the lists on their start items.
    static CalculatorRecord AtStart(const RegionalMarks& marks);

    std::string& operator[](TextField field) { return texts[static_cast<std::size_t>(field)]; }
    const std::string& operator[](TextField field) const { return texts[static_cast<std::size_t>(field)]; }

    // Selects item `index` of list `list` and shows its text, as a choice in
    // the open list does; -1 leaves `text` in the field with no item chosen.
    void selectItem(ListField list, int index, std::string text = {});

    // The text list `list` shows: its item's, or what was typed.
    std::string_view shownListText(ListField list) const;

    std::string_view text(TextField field) const override { return (*this)[field]; }
    void setText(TextField field, std::string_view text) override { AssignText((*this)[field], text); }
    std::string* textStorage(TextField field) override { return &(*this)[field]; }
    bool useMeasurements() const override { return measurements; }
    void setUseMeasurements(bool checked) override { measurements = checked; }
    int experimentalValuesIndex() const override { return experimentalValues; }
    void setExperimentalValuesIndex(int index) override { experimentalValues = index; }
    int listIndex(ListField list) const override { return lists[ListSlot(list)]; }
    std::string listText(ListField list) const override { return std::string(shownListText(list)); }
    void selectListItem(ListField list, int index, std::string_view text) override
    {
        selectItem(list, index, std::string(text));
    }
    void setRiskFontColour(Colour colour) override { riskColour = colour; }
    void setRiskFontBold(bool bold) override { riskBold = bold; }
    void setStatusColour(Colour colour) override { statusColour = colour; }
    void setStatusSimpleText(std::string_view text) override { AssignText(statusSimpleText, text); }
    void setPanelText(int panel, std::string_view text) override
    {
        AssignText(panels[static_cast<std::size_t>(panel)], text);
    }

    // Puts `text` into `shown` in the memory it already has: a run sets a
    // dozen texts, and a new string for each would be allocated and freed
    // whenever it is longer than the short-string buffer. Not inline: GCC 12
    // at -O2 warns falsely (-Wrestrict) on assign() inlined with a literal.
    static void AssignText(std::string& shown, std::string_view text);

    friend bool operator==(const CalculatorRecord& a, const CalculatorRecord& b)
    {
        return static_cast<const CalculatorState&>(a) == static_cast<const CalculatorState&>(b);
    }
};

} // namespace lightning
