/*
 * Holds the main window as constant data and answers questions about it: the row of a field, the
 * name a person reads for it, and the order in which Tab visits the controls. The rows may stand
 * in any order, because RowOfField maps each field to its row and is checked while compiling.
 * Lookups by field go through Control, which also gives Compute Risks its number formats. The tab
 * chain is derived from parents and tab orders by a recursion that puts a group box's children in
 * its place. Nothing here changes at run time, so references and views handed out stay valid.
 */
#include "calculator/ControlTable.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "model/FactorTables.h"

namespace lightning {

namespace {

using K = ControlKind;
using L = LabelPosition;
using F = ControlFont;
using Id = Field;

// Places are those of a 13-pixel line height; ControlSpec::place of a label
// is where it starts, its size follows its text.
constexpr ControlSpec Controls[] = {
    {.id = Id::LengthUnit, .name = "Label1", .kind = K::Label, .parent = {}, .place = {112, 158, 8, 13},
     .caption = "m"},
    {.id = Id::WidthUnit, .name = "Label2", .kind = K::Label, .parent = {}, .place = {112, 192, 8, 13},
     .caption = "m"},
    {.id = Id::HeightUnit, .name = "Label3", .kind = K::Label, .parent = {}, .place = {112, 224, 8, 13},
     .caption = "m"},
    {.id = Id::AeUnit, .name = "Label4", .kind = K::Label, .parent = {}, .place = {240, 158, 11, 13},
     .caption = "m²"},
    {.id = Id::AcUnit, .name = "Label5", .kind = K::Label, .parent = {}, .place = {240, 190, 18, 13},
     .caption = "Km²"},
    {.id = Id::InverseStrikesCaption, .name = "Label7", .kind = K::Label, .parent = {}, .place = {160, 243, 48, 13},
     .caption = "Prob 1 /", .font = F::Bold},
    {.id = Id::InverseStrikes, .name = "Label6", .kind = K::Label, .parent = {}, .place = {213, 243, 8, 13},
     .caption = "1", .font = F::Bold, .accessibleName = "Prob 1 /", .format = "%-6.2f"},
    {.id = Id::Or, .name = "Label8", .kind = K::Label, .parent = {}, .place = {144, 26, 19, 13}, .caption = "OR",
     .font = F::Bold},
    {.id = Id::InverseRiskCaption, .name = "Label9", .kind = K::Label, .parent = {}, .place = {400, 221, 22, 13},
     .caption = " 1 /", .font = F::Bold},
    {.id = Id::InverseRisk, .name = "Label10", .kind = K::Label, .parent = {}, .place = {427, 221, 8, 13},
     .caption = "1", .font = F::Bold, .accessibleName = "1 /", .format = "##,##0"},
    {.id = Id::ScaledInverseStrikesCaption, .name = "Label11", .kind = K::Label, .parent = {},
     .place = {304, 243, 93, 13}, .caption = "Prob using LDS ", .font = F::Bold},
    {.id = Id::ScaledInverseStrikesOneOver, .name = "Label12", .kind = K::Label, .parent = {},
     .place = {404, 243, 18, 13}, .caption = "1 /", .font = F::Bold},
    {.id = Id::ScaledInverseStrikes, .name = "Label13", .kind = K::Label, .parent = {}, .place = {427, 243, 8, 13},
     .caption = "1", .font = F::Bold, .accessibleName = "Prob using LDS 1 /", .format = "##,###,##0"},
    {.id = Id::ThunderDays, .name = "LabeledEdit1", .kind = K::LabeledEdit, .parent = {}, .place = {24, 24, 89, 21},
     .caption = "Thunder Days", .labelPosition = L::Above, .initialText = "0",
     .hint = "#of Thunder days from NASA, ceraunycs maps, etc", .tabOrder = 0, .format = "%-03.0f",
     .option = "thunder-days"},
    {.id = Id::Ae, .name = "LabeledEdit3", .kind = K::LabeledEdit, .parent = {}, .place = {160, 155, 73, 21},
     .caption = "Ae", .labelPosition = L::Left, .hint = "Building exposition area ( to lightning )", .tabOrder = 10,
     .format = "%-05.3f"},
    {.id = Id::N, .name = "LabeledEdit4", .kind = K::LabeledEdit, .parent = {}, .place = {160, 219, 97, 21},
     .caption = "N", .labelPosition = L::Left, .hint = "# of stikes / Km²", .tabOrder = 11, .format = "%-9.5f"},
    {.id = Id::Risk, .name = "LabeledEdit5", .kind = K::LabeledEdit, .parent = {}, .place = {304, 218, 87, 21},
     .caption = "Risk", .labelPosition = L::Left, .tabOrder = 12, .format = "%-9.8f"},
    {.id = Id::Length, .name = "LabeledEdit6", .kind = K::LabeledEdit, .parent = {}, .place = {64, 155, 41, 21},
     .caption = "Length", .labelPosition = L::Left, .initialText = "0", .hint = "Length of building", .tabOrder = 1,
     .option = "length", .unit = "m"},
    {.id = Id::Width, .name = "LabeledEdit8", .kind = K::LabeledEdit, .parent = {}, .place = {64, 187, 41, 21},
     .caption = "Width", .labelPosition = L::Left, .initialText = "0", .hint = "Width of building", .tabOrder = 2,
     .option = "width", .unit = "m"},
    {.id = Id::Height, .name = "LabeledEdit7", .kind = K::LabeledEdit, .parent = {}, .place = {64, 219, 41, 21},
     .caption = "Height", .labelPosition = L::Left, .initialText = "0", .hint = "Height of building", .tabOrder = 3,
     .option = "height", .unit = "m"},
    {.id = Id::StatusBar, .name = "StatusBar1", .kind = K::StatusBar, .parent = {}, .place = {0, 260, 527, 19},
     .caption = {}, .font = F::StatusBar},
    {.id = Id::ComputeButton, .name = "BitBtn1", .kind = K::BitBtn, .parent = {}, .place = {48, 119, 89, 25},
     .caption = "Compute Risks", .tabOrder = 9, .font = F::Bold},
    {.id = Id::Density, .name = "LabeledEdit9", .kind = K::LabeledEdit, .parent = {}, .place = {192, 24, 97, 21},
     .caption = "Lightning Density", .labelPosition = L::Above, .initialKind = InitialText::ZeroText,
     .initialText = "0,0", .hint = "Lightning Density by Km² / Year", .tabOrder = 14, .format = "%-05.3f",
     .option = "density", .startNote = "the zero text of the marks"},
    {.id = Id::Ac, .name = "LabeledEdit10", .kind = K::LabeledEdit, .parent = {}, .place = {160, 187, 73, 21},
     .caption = "Ac", .labelPosition = L::Left, .hint = "Captation area in km²", .tabOrder = 15, .format = "%-9.6f"},
    {.id = Id::OccupancyList, .name = "ComboBox1", .kind = K::ComboBox, .parent = {}, .place = {304, 82, 201, 21},
     .caption = "Occupancy", .tabOrder = 4, .list = &OccupancyFactors, .option = "occupancy"},
    {.id = Id::ConstructionList, .name = "ComboBox2", .kind = K::ComboBox, .parent = {}, .place = {304, 108, 201, 21},
     .caption = "Construction", .tabOrder = 5, .list = &ConstructionFactors, .option = "construction"},
    {.id = Id::ContentsList, .name = "ComboBox3", .kind = K::ComboBox, .parent = {}, .place = {304, 135, 201, 21},
     .caption = "Contents", .tabOrder = 6, .list = &ContentsFactors, .option = "contents"},
    {.id = Id::LocationList, .name = "ComboBox4", .kind = K::ComboBox, .parent = {}, .place = {304, 163, 201, 21},
     .caption = "Location", .tabOrder = 7, .list = &LocationFactors, .option = "location"},
    {.id = Id::TopographyList, .name = "ComboBox5", .kind = K::ComboBox, .parent = {}, .place = {304, 191, 201, 21},
     .caption = "Topography", .tabOrder = 8, .list = &TopographyFactors, .option = "topography"},
    {.id = Id::Measurements, .name = "GroupBox1", .kind = K::GroupBox, .parent = {}, .place = {24, 50, 265, 63},
     .caption = "Direct Measurements", .tabOrder = 16},
    {.id = Id::ThundersPerYear, .name = "LabeledEdit2", .kind = K::LabeledEdit, .parent = Id::Measurements,
     .place = {8, 34, 73, 21}, .caption = "Thunders/Year", .labelPosition = L::Above, .initialText = "0",
     .hint = "# of thunders that strikes your region in one year", .tabOrder = 0, .option = "thunders-per-year"},
    {.id = Id::AreaSize, .name = "LabeledEdit11", .kind = K::LabeledEdit, .parent = Id::Measurements,
     .place = {96, 34, 97, 21}, .caption = "Size of your area", .labelPosition = L::Above,
     .initialKind = InitialText::ZeroText, .initialText = "0,0", .hint = "Size Km² used to compute thunders/year",
     .tabOrder = 1, .option = "area"},
    // 8 pixels wider and 4 to the left of the original 200, 35, 57, 17: the
    // box and "Use this" need 65 pixels in this face and desktop style.
    {.id = Id::UseMeasurements, .name = "CheckBox1", .kind = K::CheckBox, .parent = Id::Measurements,
     .place = {196, 35, 65, 17}, .caption = "Use this", .tabOrder = 2, .option = "use-measurements"},
    {.id = Id::ResetButton, .name = "Button1", .kind = K::Button, .parent = {}, .place = {176, 121, 83, 25},
     .caption = "Reset Values", .tabOrder = 17, .font = F::OwnRegular},
    {.id = Id::ExperimentalValues, .name = "RadioGroup1", .kind = K::RadioGroup, .parent = {},
     .place = {304, 8, 201, 65}, .caption = "Experimental Values", .tabOrder = 18, .items = ExperimentalValuesItems,
     .itemIndex = 0, .option = "abstract-values"},
};

// These sizes go together with the rows above. The status bar is 527 wide and ends at 260 + 19 =
// 279, which is the client area, and its second panel gets 527 - 300 = 227 pixels. The lists end
// at 304 + 201 = 505, the minimum width, so a wider list needs a larger minimum as well.
const WindowSpec Window = {
    .caption = "Zuzizodir Ive Veva Zavedozedi",
    .hint = "73 de QX0ZZT",
    .frame = {192, 124, 527, 279},
    .minClientWidth = 505,
    .minClientHeight = 275,
    .fontPixelSize = 11,
    .labelSpacing = 3,
    .radioItem = {8, 14, 191, 23},
    .statusPanelWidth = 300,
};

// Counts the fields from 0 up to this enumerator, which must therefore be the last of Field. A
// field added behind it has to take its place here, or the check for missing rows below would not
// reach it.
constexpr int FieldCount = static_cast<int>(Field::ScaledInverseStrikesOneOver) + 1;

// Each field's row, found once when compiling: a field without a row, or
// with two, does not compile.
constexpr std::array<int, FieldCount> RowOfField = [] {
    std::array<int, FieldCount> rows{};
    // -1 stands for no row yet. The zeros from the initialisation would not do, since 0 is a real
    // row, that of LengthUnit.
    rows.fill(-1);
    for (int row = 0; row < static_cast<int>(std::size(Controls)); ++row) {
        int& slot = rows[static_cast<std::size_t>(Controls[row].id)];
        // A throw reached while a constexpr value is computed makes the program ill-formed, so
        // these exceptions show up as compile errors and never at run time. The test must come
        // before the assignment, which would otherwise hide the first of two rows.
        if (slot != -1)
            throw std::logic_error("two rows for one field");
        slot = row;
        // The kind is checked only for text and list fields, because callers read and write those
        // by field alone and rely on the control having a text or a list. Other fields, such as a
        // button or the group box, may have any kind.
        const ControlKind kind = Controls[row].kind;
        if (IsTextField(Controls[row].id) && kind != ControlKind::Label && kind != ControlKind::LabeledEdit)
            throw std::logic_error("a text field shown by a control without a text");
        if (IsListField(Controls[row].id) && kind != ControlKind::ComboBox)
            throw std::logic_error("a list shown by a control that is no list");
    }
    // A missing row can be told only after the whole table has been read, hence the second pass.
    // Deleting the row of Field::Or, for example, would leave its slot at -1 and stop the build
    // here.
    for (const int row : rows)
        if (row == -1)
            throw std::logic_error("a field without a row");
    return rows;
}();

// Appends the controls directly under one parent in tab order, going down into group boxes as it
// meets them; no parent means the window itself. Only the order of the numbers counts, so gaps do
// no harm: the top level has no 13, and Density with 14 simply follows Risk with 12.
void AppendTabChain(std::span<const ControlSpec> controls, std::optional<Field> parent, std::vector<Field>& chain)
{
    // Pointers into the caller's table, so that sorting moves no rows. They are used only within
    // this call.
    std::vector<const ControlSpec*> children;
    for (const ControlSpec& control : controls) {
        // Two empty optionals compare equal, which is how the top level finds its own rows. A
        // group box with a negative tab order is dropped here together with its children, because
        // the recursion then never enters it.
        if (control.parent == parent && control.tabOrder >= 0)
            children.push_back(&control);
    }
    // Stable, so that controls with equal tab orders keep the order of their rows and the chain is
    // the same on every run.
    std::stable_sort(children.begin(), children.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
    for (const ControlSpec* child : children) {
        // The group box itself never enters the chain. Its children count from 0 again:
        // Measurements has 16, so ThundersPerYear, AreaSize and UseMeasurements with 0, 1 and 2
        // come after Ac with 15 and before ResetButton with 17.
        if (child->kind == ControlKind::GroupBox)
            AppendTabChain(controls, child->id, chain);
        else
            chain.push_back(child->id);
    }
}

} // namespace

const WindowSpec& MainWindowSpec() { return Window; }

// Two array accesses and no search, so calling it for each figure costs little. The field is not
// range-checked; it must be one of the enumerators counted by FieldCount, for which the
// compile-time check guarantees a row. It may be called during static initialisation, as the
// formats of Compute Risks do.
const ControlSpec& Control(Field field)
{
    return Controls[RowOfField[static_cast<std::size_t>(field)]];
}

std::string_view TextFieldCaption(Field field)
{
    const ControlSpec& control = Control(field);
    // The accessible name goes first because the caption of a bare figure is only its start text:
    // InverseRisk has the caption "1" but is known as "1 /". Density has no accessible name and
    // gives "Lightning Density".
    return control.accessibleName.empty() ? control.caption : control.accessibleName;
}

// The rows come in table order, which is neither the tab order nor necessarily that of Field. To
// find one field use Control, and for the focus order TabChain.
std::span<const ControlSpec> MainWindowControls() { return Controls; }

// Works on the table it is given, not on Controls, so a caller can pass rows of its own. An empty
// table gives an empty chain.
std::vector<Field> TabChain(std::span<const ControlSpec> controls)
{
    std::vector<Field> chain;
    // Starts at the window's client area; a control whose parent is not a group box reached from
    // there does not appear.
    AppendTabChain(controls, std::nullopt, chain);
    return chain;
}

} // namespace lightning
