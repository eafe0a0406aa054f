/*
 * Maps the names of the calculator's inputs to places in a CalculatorRecord and writes values
 * given as text into them. FindInputField yields a table entry, and ApplyInput uses the entry's
 * kind to choose between storing text, reading a tick and looking up a list item. The readers
 * report a bad value by nullopt, so each caller decides whether that is an error. The table is
 * constant, so pointers to its entries stay valid while the program runs.
 */
#include "cli/InputFields.h"

#include <algorithm>
#include <array>

#include "calculator/ControlTable.h"
#include "model/FactorTables.h"

namespace lightning::cli {

namespace {

using K = InputKind;
using T = TextField;

// Each kind uses its own column: a text its TextField, a tick its Flag, a list the number at the
// end, which indexes both FactorTables() and the record's lists. The columns a kind does not use
// are left as {}.
const std::array<InputField, 14> Fields{{
    {"thunder-days", "Thunder Days", K::Text, T::ThunderDays},
    {"density", "Lightning Density", K::Text, T::Density},
    {"thunders-per-year", "Thunders/Year", K::Text, T::ThundersPerYear},
    {"area", "Size of your area", K::Text, T::AreaSize},
    {"use-measurements", "Use this", K::Flag, {}, Flag::UseMeasurements},
    {"length", "Length", K::Text, T::Length},
    {"width", "Width", K::Text, T::Width},
    {"height", "Height", K::Text, T::Height},
    {"abstract-values", ExperimentalValuesItems[1], K::Flag, {}, Flag::AbstractValues},
    {"occupancy", "Occupancy", K::List, {}, {}, 0},
    {"construction", "Construction", K::List, {}, {}, 1},
    {"contents", "Contents", K::List, {}, {}, 2},
    {"location", "Location", K::List, {}, {}, 3},
    {"topography", "Topography", K::List, {}, {}, 4},
}};

} // namespace

std::span<const InputField> InputFields()
{
    return Fields;
}

const InputField* FindInputField(std::string_view name)
{
    for (const InputField& field : Fields)
        if (field.name == name)
            return &field;
    return nullptr;
}

// Matching is exact and minds case: "yes" is a tick, "Yes" is nullopt. Empty text counts as no, so
// "--use-measurements=" clears the tick.
std::optional<bool> ReadFlagText(std::string_view text)
{
    for (const std::string_view yes : {"1", "yes", "true", "on"})
        if (text == yes)
            return true;
    for (const std::string_view no : {"0", "no", "false", "off", ""})
        if (text == no)
            return false;
    return std::nullopt;
}

std::optional<int> FindListItem(int list, std::string_view value)
{
    const FactorTable& table = *FactorTables()[static_cast<std::size_t>(list)];
    // all_of is true for an empty range, so without the first test "" would be read as index 0.
    const bool allDigits =
        !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (allDigits) {
        // No list is longer than 9 items: a longer run of digits is no index,
        // and need not be converted (it could overflow).
        if (value.size() > 2)
            return std::nullopt;
        // Leading zeros do no harm: "05" gives 0, then 0 * 10 + 5 = 5. Digits are an index and
        // nothing else, so they do not go on to the comparison with the items' texts.
        int index = 0;
        for (const char c : value)
            index = index * 10 + (c - '0');
        return table.contains(index) ? std::optional<int>(index) : std::nullopt;
    }
    for (int i = 0; i < table.size(); ++i)
        if (table.items[static_cast<std::size_t>(i)].text == value)
            return i;
    return std::nullopt;
}

// Returns false, with the record unchanged, for a tick value that ReadFlagText does not know. A
// list value that names no item is no failure here: it is kept as typed text beside NoItem.
bool ApplyInput(CalculatorRecord& record, const InputField& field, std::string_view value)
{
    switch (field.kind) {
    case InputKind::Text:
        record[field.text] = value;
        return true;
    case InputKind::Flag: {
        const std::optional<bool> ticked = ReadFlagText(value);
        if (!ticked)
            return false;
        if (field.flag == Flag::UseMeasurements)
            record.measurements = *ticked;
        else
            record.experimentalValues = *ticked ? 1 : 0;
        return true;
    }
    case InputKind::List: {
        const std::optional<int> item = FindListItem(field.list, value);
        if (!item) {
            record.selectItem(field.list, NoItem, std::string(value));
            return true;
        }
        // What selectItem does for an item, without looking the item up
        // again: a batch selects five items a row.
        const auto list = static_cast<std::size_t>(field.list);
        record.lists[list] = *item;
        // A text typed earlier for this list must go, or it would stand beside the chosen item.
        record.typedListTexts[list].clear();
        return true;
    }
    }
    return false;
}

} // namespace lightning::cli
