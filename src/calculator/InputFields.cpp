#include "calculator/InputFields.h"

#include <algorithm>
#include <array>
#include <string>

#include "calculator/Commands.h"
#include "calculator/ControlTable.h"
#include "model/FactorTables.h"

namespace lightning {

namespace {

using K = InputKind;

// The inputs in the window's order of reading them; their rows say the rest.
constexpr Field InputOrder[] = {
    Field::ThunderDays, Field::Density,      Field::ThundersPerYear,  Field::AreaSize,
    Field::UseMeasurements, Field::Length,   Field::Width,            Field::Height,
    Field::ExperimentalValues, Field::OccupancyList, Field::ConstructionList, Field::ContentsList,
    Field::LocationList, Field::TopographyList,
};

std::array<InputField, std::size(InputOrder)> MakeFields()
{
    std::array<InputField, std::size(InputOrder)> fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const Field id = InputOrder[i];
        const ControlSpec& control = Control(id);
        InputField& field = fields[i];
        field.name = control.option;
        field.field = id;
        field.unit = control.unit;
        field.startNote = control.startNote;
        if (IsTextField(id)) {
            field.kind = K::Text;
            field.text = id;
            field.caption = TextFieldCaption(id);
        } else if (IsListField(id)) {
            field.kind = K::List;
            field.list = id;
            field.caption = control.caption;
        } else {
            // A tick, or the radio group on its item 1.
            field.kind = K::Flag;
            field.flag = id;
            field.caption = id == Field::UseMeasurements ? control.caption : control.items[1];
        }
    }
    return fields;
}

const std::array<InputField, std::size(InputOrder)>& Fields()
{
    static const std::array<InputField, std::size(InputOrder)> fields = MakeFields();
    return fields;
}

} // namespace

std::span<const InputField> InputFields()
{
    return Fields();
}

const InputField* FindInputField(std::string_view name)
{
    for (const InputField& field : Fields())
        if (field.name == name)
            return &field;
    return nullptr;
}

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

std::optional<int> FindListItem(ListField list, std::string_view value)
{
    const FactorTable& table = *FactorTables()[ListSlot(list)];
    const bool allDigits =
        !value.empty() && std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (allDigits) {
        // No list is longer than 9 items: a longer run of digits is no index,
        // and need not be converted (it could overflow).
        if (value.size() > 2)
            return std::nullopt;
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

void CopyInput(CalculatorRecord& to, const CalculatorRecord& from, const InputField& field)
{
    switch (field.kind) {
    case InputKind::Text:
        to[field.text] = from[field.text];
        return;
    case InputKind::Flag:
        if (field.flag == Flag::UseMeasurements)
            to.measurements = from.measurements;
        else
            to.experimentalValues = from.experimentalValues;
        return;
    case InputKind::List: {
        const std::size_t list = ListSlot(field.list);
        to.lists[list] = from.lists[list];
        to.typedListTexts[list] = from.typedListTexts[list];
        return;
    }
    }
}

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
        // One digit, the index a batch row usually gives, is looked up here:
        // the call, its scan for digits and its loop took a twentieth of
        // a batch row for the five lists.
        std::optional<int> item;
        if (value.size() == 1 && value[0] >= '0' && value[0] <= '9') {
            const int index = value[0] - '0';
            if (FactorTables()[ListSlot(field.list)]->contains(index))
                item = index;
        } else {
            item = FindListItem(field.list, value);
        }
        if (!item) {
            record.selectItem(field.list, NoItem, std::string(value));
            return true;
        }
        // What selectItem does for an item, without looking the item up
        // again: a batch selects five items a row.
        const std::size_t list = ListSlot(field.list);
        record.lists[list] = *item;
        record.typedListTexts[list].clear();
        return true;
    }
    }
    return false;
}

} // namespace lightning
