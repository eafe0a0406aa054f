#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "calculator/CalculatorRecord.h"

namespace lightning {

enum class InputKind {
    Text, // an edit's text, typed as it stands
    Flag, // a tick: "Use this", or "Experimental Values" on its item 1
    List, // one of the five selection lists
};

// One input of the window: a view of its control's row (ControlTable.cpp),
// which says all of it. The command line's option is "--" + name, the batch
// column and the assessment file's key are name.
struct InputField {
    std::string_view name;
    InputKind kind{};
    Field field{};      // the control that holds the input
    TextField text{};  // for InputKind::Text: field
    Flag flag{};       // for InputKind::Flag: field
    ListField list{};  // for InputKind::List: field
    std::string_view caption = {}; // the window's caption, the property's name for a list
    std::string_view unit = {};      // for --help: what a text counts in
    std::string_view startNote = {}; // for --help: why the start text is what it is
};

// The fourteen inputs in the window's order of reading them:
// "thunder-days", "density", ..., "topography".
std::span<const InputField> InputFields();

// The input named `name` exactly, or nullptr: "height" finds "Height",
// "Height" and "--height" find nothing.
const InputField* FindInputField(std::string_view name);

// A tick's value: "1", "yes", "true", "on" tick it; "0", "no", "false",
// "off" and "" leave it clear; anything else is nullopt.
std::optional<bool> ReadFlagText(std::string_view text);

// The item of a list that a value names: all digits is an item index
// ("3"), anything else an item's exact text ("Hills"); nullopt when the
// value names no item ("9" for a list of 4, "hills").
std::optional<int> FindListItem(ListField list, std::string_view value);

// What a value that names no item means in a list: the text typed into its
// field, which selects nothing.
inline constexpr int NoItem = -1;

// Gives one input of `to` the value it has in `from`: the text, the tick,
// or the list's item with its typed text.
void CopyInput(CalculatorRecord& to, const CalculatorRecord& from, const InputField& field);

// Puts one value into the record as the window holds it. Texts go in as
// they are; a list value that names no item is left in the list's field
// with no item selected, as typing it into the window would; a flag value
// that is no tick value returns false and changes nothing.
bool ApplyInput(CalculatorRecord& record, const InputField& field, std::string_view value);

} // namespace lightning
