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
using T = TextField;

// Places are those of a 13-pixel line height; ControlSpec::place of a label
// is where it starts, its size follows its text.
const ControlSpec Controls[] = {
    {.name = "Label1", .kind = K::Label, .parent = {}, .place = {112, 158, 8, 13}, .caption = "m"},
    {.name = "Label2", .kind = K::Label, .parent = {}, .place = {112, 192, 8, 13}, .caption = "m"},
    {.name = "Label3", .kind = K::Label, .parent = {}, .place = {112, 224, 8, 13}, .caption = "m"},
    {.name = "Label4", .kind = K::Label, .parent = {}, .place = {240, 158, 11, 13}, .caption = "m²"},
    {.name = "Label5", .kind = K::Label, .parent = {}, .place = {240, 190, 18, 13}, .caption = "Km²"},
    {.name = "Label7", .kind = K::Label, .parent = {}, .place = {160, 243, 48, 13}, .caption = "Prob 1 /",
     .font = F::Bold},
    {.name = "Label6", .kind = K::Label, .parent = {}, .place = {213, 243, 8, 13}, .caption = "1",
     .font = F::Bold, .accessibleName = "Prob 1 /", .text = T::InverseStrikes},
    {.name = "Label8", .kind = K::Label, .parent = {}, .place = {144, 26, 19, 13}, .caption = "OR",
     .font = F::Bold},
    {.name = "Label9", .kind = K::Label, .parent = {}, .place = {400, 221, 22, 13}, .caption = " 1 /",
     .font = F::Bold},
    {.name = "Label10", .kind = K::Label, .parent = {}, .place = {427, 221, 8, 13}, .caption = "1",
     .font = F::Bold, .accessibleName = "1 /", .text = T::InverseRisk},
    {.name = "Label11", .kind = K::Label, .parent = {}, .place = {304, 243, 93, 13},
     .caption = "Prob using LDS ", .font = F::Bold},
    {.name = "Label12", .kind = K::Label, .parent = {}, .place = {404, 243, 18, 13}, .caption = "1 /",
     .font = F::Bold},
    {.name = "Label13", .kind = K::Label, .parent = {}, .place = {427, 243, 8, 13}, .caption = "1",
     .font = F::Bold, .accessibleName = "Prob using LDS 1 /", .text = T::ScaledInverseStrikes},
    {.name = "LabeledEdit1", .kind = K::LabeledEdit, .parent = {}, .place = {24, 24, 89, 21},
     .caption = "Thunder Days", .labelPosition = L::Above, .initialText = "0",
     .hint = "#of Thunder days from NASA, ceraunycs maps, etc", .tabOrder = 0, .text = T::ThunderDays},
    {.name = "LabeledEdit3", .kind = K::LabeledEdit, .parent = {}, .place = {160, 155, 73, 21},
     .caption = "Ae", .labelPosition = L::Left, .hint = "Building exposition area ( to lightning )",
     .tabOrder = 10, .text = T::Ae},
    {.name = "LabeledEdit4", .kind = K::LabeledEdit, .parent = {}, .place = {160, 219, 97, 21},
     .caption = "N", .labelPosition = L::Left, .hint = "# of stikes / Km²", .tabOrder = 11, .text = T::N},
    {.name = "LabeledEdit5", .kind = K::LabeledEdit, .parent = {}, .place = {304, 218, 87, 21},
     .caption = "Risk", .labelPosition = L::Left, .tabOrder = 12, .text = T::Risk},
    {.name = "LabeledEdit6", .kind = K::LabeledEdit, .parent = {}, .place = {64, 155, 41, 21},
     .caption = "Length", .labelPosition = L::Left, .initialText = "0", .hint = "Length of building",
     .tabOrder = 1, .text = T::Length},
    {.name = "LabeledEdit8", .kind = K::LabeledEdit, .parent = {}, .place = {64, 187, 41, 21},
     .caption = "Width", .labelPosition = L::Left, .initialText = "0", .hint = "Width of building",
     .tabOrder = 2, .text = T::Width},
    {.name = "LabeledEdit7", .kind = K::LabeledEdit, .parent = {}, .place = {64, 219, 41, 21},
     .caption = "Height", .labelPosition = L::Left, .initialText = "0", .hint = "Height of building",
     .tabOrder = 3, .text = T::Height},
    {.name = "StatusBar1", .kind = K::StatusBar, .parent = {}, .place = {0, 260, 527, 19}, .caption = {},
     .font = F::StatusBar},
    {.name = "BitBtn1", .kind = K::BitBtn, .parent = {}, .place = {48, 119, 89, 25},
     .caption = "Compute Risks", .tabOrder = 9, .font = F::Bold},
    {.name = "LabeledEdit9", .kind = K::LabeledEdit, .parent = {}, .place = {192, 24, 97, 21},
     .caption = "Lightning Density", .labelPosition = L::Above, .initialKind = InitialText::ZeroText,
     .initialText = "0,0", .hint = "Lightning Density by Km² / Year", .tabOrder = 14, .text = T::Density},
    {.name = "LabeledEdit10", .kind = K::LabeledEdit, .parent = {}, .place = {160, 187, 73, 21},
     .caption = "Ac", .labelPosition = L::Left, .hint = "Captation area in km²", .tabOrder = 15, .text = T::Ac},
    {.name = "ComboBox1", .kind = K::ComboBox, .parent = {}, .place = {304, 82, 201, 21}, .caption = {},
     .tabOrder = 4, .list = &OccupancyFactors},
    {.name = "ComboBox2", .kind = K::ComboBox, .parent = {}, .place = {304, 108, 201, 21}, .caption = {},
     .tabOrder = 5, .list = &ConstructionFactors},
    {.name = "ComboBox3", .kind = K::ComboBox, .parent = {}, .place = {304, 135, 201, 21}, .caption = {},
     .tabOrder = 6, .list = &ContentsFactors},
    {.name = "ComboBox4", .kind = K::ComboBox, .parent = {}, .place = {304, 163, 201, 21}, .caption = {},
     .tabOrder = 7, .list = &LocationFactors},
    {.name = "ComboBox5", .kind = K::ComboBox, .parent = {}, .place = {304, 191, 201, 21}, .caption = {},
     .tabOrder = 8, .list = &TopographyFactors},
    {.name = "GroupBox1", .kind = K::GroupBox, .parent = {}, .place = {24, 50, 265, 63},
     .caption = "Direct Measurements", .tabOrder = 16},
    {.name = "LabeledEdit2", .kind = K::LabeledEdit, .parent = "GroupBox1", .place = {8, 34, 73, 21},
     .caption = "Thunders/Year", .labelPosition = L::Above, .initialText = "0",
     .hint = "# of thunders that strikes your region in one year", .tabOrder = 0, .text = T::ThundersPerYear},
    {.name = "LabeledEdit11", .kind = K::LabeledEdit, .parent = "GroupBox1", .place = {96, 34, 97, 21},
     .caption = "Size of your area", .labelPosition = L::Above, .initialKind = InitialText::ZeroText,
     .initialText = "0,0", .hint = "Size Km² used to compute thunders/year", .tabOrder = 1, .text = T::AreaSize},
    // 8 pixels wider and 4 to the left of the original 200, 35, 57, 17: the
    // box and "Use this" need 65 pixels in this face and desktop style.
    {.name = "CheckBox1", .kind = K::CheckBox, .parent = "GroupBox1", .place = {196, 35, 65, 17},
     .caption = "Use this", .tabOrder = 2},
    {.name = "Button1", .kind = K::Button, .parent = {}, .place = {176, 121, 83, 25},
     .caption = "Reset Values", .tabOrder = 17, .font = F::OwnRegular},
    {.name = "RadioGroup1", .kind = K::RadioGroup, .parent = {}, .place = {304, 8, 201, 65},
     .caption = "Experimental Values", .tabOrder = 18, .items = ExperimentalValuesItems, .itemIndex = 0},
};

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

void AppendTabChain(std::span<const ControlSpec> controls, std::string_view parent,
                    std::vector<std::string_view>& chain)
{
    std::vector<const ControlSpec*> children;
    for (const ControlSpec& control : controls) {
        if (control.parent == parent && control.tabOrder >= 0)
            children.push_back(&control);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const ControlSpec* a, const ControlSpec* b) { return a->tabOrder < b->tabOrder; });
    for (const ControlSpec* child : children) {
        if (child->kind == ControlKind::GroupBox)
            AppendTabChain(controls, child->name, chain);
        else
            chain.push_back(child->name);
    }
}

} // namespace

const WindowSpec& MainWindowSpec() { return Window; }

const ControlSpec* FindControl(std::string_view name)
{
    for (const ControlSpec& control : Controls)
        if (control.name == name)
            return &control;
    return nullptr;
}

const ControlSpec& TextFieldControl(TextField field)
{
    for (const ControlSpec& control : Controls)
        if (control.text == field)
            return control;
    throw std::invalid_argument("no control shows this text field");
}

std::string_view TextFieldCaption(TextField field)
{
    const ControlSpec& control = TextFieldControl(field);
    return control.accessibleName.empty() ? control.caption : control.accessibleName;
}

std::span<const ControlSpec> MainWindowControls() { return Controls; }

std::vector<std::string_view> TabChain(std::span<const ControlSpec> controls)
{
    std::vector<std::string_view> chain;
    AppendTabChain(controls, {}, chain);
    return chain;
}

} // namespace lightning
