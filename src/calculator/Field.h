#pragma once

#include <cstddef>

namespace lightning {

// Every control of the main window, named by what it is for. The control
// table (ControlTable.cpp) gives each one row, which says all there is to
// say about it: its design name, caption, kind, place, format, hint,
// command-line name and unit. Nothing else names a control: a misspelt
// field does not compile.
enum class Field {
    // The texts the two commands read or write, in the order the outputs
    // list them (OutputNames): the first TextFieldCount fields.
    ThunderDays,
    ThundersPerYear,
    AreaSize,
    Density,
    Length,
    Width,
    Height,
    Ae,
    Ac,
    N,
    Risk,
    InverseStrikes,       // a bare label after "Prob 1 /"
    InverseRisk,          // a bare label after " 1 /"
    ScaledInverseStrikes, // a bare label after "Prob using LDS 1 /"

    // The five selection lists, in the order the factors multiply.
    OccupancyList,
    ConstructionList,
    ContentsList,
    LocationList,
    TopographyList,

    UseMeasurements,    // the tick "Use this"
    ExperimentalValues, // the radio group; its item 1 means abstract values
    Measurements,       // the group box of thunders per year and area
    ComputeButton,      // the default button
    ResetButton,
    StatusBar,

    // Labels that only show a word.
    LengthUnit,
    WidthUnit,
    HeightUnit,
    AeUnit,
    AcUnit,
    InverseStrikesCaption,       // "Prob 1 /"
    Or,                          // between the density and the measurements
    InverseRiskCaption,          // " 1 /"
    ScaledInverseStrikesCaption, // "Prob using LDS "
    ScaledInverseStrikesOneOver, // "1 /"
};

// A field that shows a text the commands read or write: Field::ThunderDays
// up to Field::ScaledInverseStrikes.
using TextField = Field;
inline constexpr int TextFieldCount = static_cast<int>(Field::ScaledInverseStrikes) + 1;
constexpr bool IsTextField(Field field) { return static_cast<int>(field) < TextFieldCount; }

// A selection list: Field::OccupancyList up to Field::TopographyList. Its
// slot (0..4) indexes what is kept per list, and FactorTables().
using ListField = Field;
inline constexpr int ListCount = 5;
constexpr bool IsListField(Field field)
{
    return field >= Field::OccupancyList && field <= Field::TopographyList;
}
constexpr std::size_t ListSlot(ListField list)
{
    return static_cast<std::size_t>(static_cast<int>(list) - static_cast<int>(Field::OccupancyList));
}
constexpr ListField ListAt(int slot) { return static_cast<Field>(static_cast<int>(Field::OccupancyList) + slot); }
inline constexpr ListField ListFields[ListCount] = {Field::OccupancyList, Field::ConstructionList,
                                                    Field::ContentsList, Field::LocationList,
                                                    Field::TopographyList};

// A tick an input sets: Field::UseMeasurements, or Field::ExperimentalValues
// on its item 1.
using Flag = Field;

} // namespace lightning
