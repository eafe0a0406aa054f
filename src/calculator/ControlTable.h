#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "calculator/CalculatorFace.h"

namespace lightning {

struct FactorTable;

// The one description of the main window: every control with its name,
// kind, parent, place and size, caption, label position, initial text,
// hint, tab order and font. The window is built from this table alone, so a
// caption or a place lives here and nowhere else.

enum class ControlKind {
    Label,
    LabeledEdit,
    ComboBox,
    GroupBox,
    CheckBox,
    RadioGroup,
    BitBtn, // the default push button
    Button,
    StatusBar,
};

enum class LabelPosition { None, Above, Left };

enum class ControlFont {
    Regular,    // the window font, inherited
    Bold,       // its own bold copy of the window font
    OwnRegular, // its own copy, equal to the window font
    StatusBar,  // the desktop's status-bar font; the window font here
};

// What an edit shows at start: a fixed text, or the program's zero text
// ("0" + decimal mark + "0") that must read back under the user's mark.
enum class InitialText { Fixed, ZeroText };

struct Place {
    int left;
    int top;
    int width;
    int height;
};

struct ControlSpec {
    Field id;
    // The design name ("LabeledEdit9"): the widget's objectName, which the
    // window's tests and the accessibility tree find it by.
    std::string_view name;
    ControlKind kind;
    std::optional<Field> parent; // none: the window's client area
    Place place;
    // The caption, or the edit label's text; for a list, which shows none,
    // the property it chooses ("Occupancy").
    std::string_view caption;
    LabelPosition labelPosition = LabelPosition::None;
    InitialText initialKind = InitialText::Fixed;
    std::string_view initialText = {};
    std::string_view hint = {};   // empty: the window's hint shows
    int tabOrder = -1;            // within the parent; -1: takes no focus
    ControlFont font = ControlFont::Regular;
    const FactorTable* list = nullptr;            // combo boxes: items, hint, start item
    std::span<const std::string_view> items = {}; // radio group items
    int itemIndex = -1;                           // radio group: the item chosen at start
    std::string_view accessibleName = {};         // empty: what a person sees
    // How ComputeRisks writes the figure: a printf format ("%-05.3f") or a
    // picture of digits ("##,##0"); empty for a text it does not write.
    std::string_view format = {};
    // An input: the command line's option is "--" + option, the batch's
    // column and the assessment file's key are option. Empty: no input.
    std::string_view option = {};
    std::string_view unit = {};      // for --help: what a text counts in
    std::string_view startNote = {}; // for --help: why the start text is what it is
};

struct WindowSpec {
    std::string_view caption;
    std::string_view hint;
    Place frame;      // left, top of the frame; width, height of the client area
    int minClientWidth;  // below these the controls scroll
    int minClientHeight;
    int fontPixelSize;
    int labelSpacing;    // between an edit and its label
    Place radioItem;     // the first radio item inside its group; the next follow below
    int statusPanelWidth; // panel 0; panel 1 reaches the right end
};

// The items of the radio group "Experimental Values", by index: the command
// line names and shows them as the window does.
inline constexpr std::array<std::string_view, 2> ExperimentalValuesItems = {
    "Use Building measurements",
    "Use Abstract Values ( Physics )",
};

const WindowSpec& MainWindowSpec();
std::span<const ControlSpec> MainWindowControls();

// The row of a field. Every field has one.
const ControlSpec& Control(Field field);

// The name a person knows a field by: its caption ("Thunder Days"), or for
// the three figures shown as bare labels, the words read before them
// ("Prob 1 /").
std::string_view TextFieldCaption(Field field);

// The focusable controls in the order Tab visits them, made
// from the tab orders, which count within each parent: a group box's
// children stand in the group box's place; a radio group stands for its
// chosen item. Controls with tab order -1 are left out.
std::vector<Field> TabChain(std::span<const ControlSpec> controls);

} // namespace lightning
