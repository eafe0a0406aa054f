/*
 * Checks how the calculator's inputs are named, looked up and filled from text. FindInputField
 * turns a name into a row of InputFields(), FindListItem and ReadFlagText interpret the text of a
 * list or a tick, and ApplyInput uses a row to put a text into a CalculatorRecord. The later tests
 * build on the earlier ones in that order, but share no state beyond the constant tables. A text
 * that is wrong for its field is mostly accepted here and left for the run to report; a tick value
 * that cannot be read is refused.
 */
#include "calculator/InputFields.h"

#include <set>

#include <gtest/gtest.h>

#include "calculator/ControlTable.h"
#include "model/FactorTables.h"

namespace lightning {
namespace {

TEST(InputFields, name_the_fourteen_inputs_as_options_and_columns)
{
    // The order counts: row i must carry names[i], and the lookup must return the address of that
    // very row, not an equal one elsewhere.
    const char* names[] = {"thunder-days", "density", "thunders-per-year", "area", "use-measurements",
                           "length", "width", "height", "abstract-values", "occupancy",
                           "construction", "contents", "location", "topography"};
    // Stops the test on a different size, since the loop below indexes InputFields() by the length
    // of names.
    ASSERT_EQ(InputFields().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(InputFields()[i].name, names[i]);
        EXPECT_EQ(FindInputField(names[i]), &InputFields()[i]);
    }
    // Names match exactly: no other case, no leading dashes, and an empty name finds nothing
    // instead of the first row.
    EXPECT_EQ(FindInputField("Height"), nullptr);
    EXPECT_EQ(FindInputField("--height"), nullptr);
    EXPECT_EQ(FindInputField(""), nullptr);
}

// Each input is its control's row seen from the command line: the field,
// the name and what --help says all come from that one row.
TEST(InputFields, are_views_of_their_controls_rows)
{
    const struct Case {
        const char* name;
        Field field;
        InputKind kind;
        const char* caption;
        const char* design; // the objectName the window's tests find it by
    } cases[] = {
        {"thunder-days", Field::ThunderDays, InputKind::Text, "Thunder Days", "LabeledEdit1"},
        {"density", Field::Density, InputKind::Text, "Lightning Density", "LabeledEdit9"},
        {"area", Field::AreaSize, InputKind::Text, "Size of your area", "LabeledEdit11"},
        {"use-measurements", Field::UseMeasurements, InputKind::Flag, "Use this", "CheckBox1"},
        {"abstract-values", Field::ExperimentalValues, InputKind::Flag, "Use Abstract Values ( Physics )",
         "RadioGroup1"},
        {"occupancy", Field::OccupancyList, InputKind::List, "Occupancy", "ComboBox1"},
        {"topography", Field::TopographyList, InputKind::List, "Topography", "ComboBox5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const InputField* input = FindInputField(c.name);
        // An assertion that ends the test, because the lines below read through the pointer.
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->field, c.field);
        EXPECT_EQ(input->kind, c.kind);
        EXPECT_EQ(input->caption, c.caption);
        EXPECT_EQ(Control(c.field).name, c.design);
        EXPECT_EQ(Control(c.field).option, c.name);
    }
    EXPECT_EQ(FindInputField("occupancy")->list, Field::OccupancyList);
    EXPECT_EQ(FindInputField("topography")->list, Field::TopographyList);
    // The slot of a list indexes FactorTables(): the factors multiply in this order.
    EXPECT_EQ(ListSlot(FindInputField("occupancy")->list), 0u);
    EXPECT_EQ(ListSlot(FindInputField("topography")->list), 4u);
    EXPECT_EQ(FindInputField("length")->unit, "m");
}

// Every row is found by its own field, and no two controls share a design
// name, which the window finds them by.
TEST(ControlTable, gives_every_field_one_row_with_its_own_name)
{
    std::set<std::string_view> names;
    for (const ControlSpec& row : MainWindowControls()) {
        // Compares addresses, so two rows with the same id show up: Control() can return just one
        // of them, and the other fails here.
        EXPECT_EQ(&Control(row.id), &row) << row.name;
        // insert() gives false in second when the name is already in the set, which is how a
        // duplicate is caught.
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
    }
}

TEST(InputFields, find_a_list_item_by_index_or_exact_text)
{
    // Digits are taken as an index and may have a leading zero, so "03" is item 3, but a run of 26
    // characters for the same number is refused. Other texts must equal an item's text to the
    // blank: the Mountain item holds two blanks before "<", so the same text with one blank finds
    // nothing.
    const struct Case {
        const char* name;
        ListField list;
        const char* value;
        std::optional<int> item;
    } cases[] = {
        {"first index", Field::OccupancyList, "0", 0},
        {"last index", Field::OccupancyList, "5", 5},
        {"index past the end", Field::OccupancyList, "6", std::nullopt},
        {"leading zero", Field::TopographyList, "03", 3},
        {"long run of digits", Field::TopographyList, "00000000000000000000000003", std::nullopt},
        {"huge index", Field::ConstructionList, "99999999999999999999", std::nullopt},
        {"exact text", Field::TopographyList, "Hills", 1},
        {"text with two blanks", Field::TopographyList, "300m > Mountain  < 900m", 2},
        {"text with one blank only", Field::TopographyList, "300m > Mountain < 900m", std::nullopt},
        {"other case", Field::TopographyList, "hills", std::nullopt},
        {"text of another list", Field::OccupancyList, "Hills", std::nullopt},
        {"negative index", Field::LocationList, "-1", std::nullopt},
        {"empty", Field::LocationList, "", std::nullopt},
        {"index with a blank", Field::LocationList, " 1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindListItem(c.list, c.value), c.item);
    }
}

TEST(InputFields, read_tick_values)
{
    for (const char* yes : {"1", "yes", "true", "on"})
        EXPECT_EQ(ReadFlagText(yes), true) << yes;
    // ReadFlagText has three answers. An optional without a value does not equal false, so this
    // also proves that an empty text is read as "no" and not merely left unread.
    for (const char* no : {"0", "no", "false", "off", ""})
        EXPECT_EQ(ReadFlagText(no), false) << no;
    for (const char* neither : {"Yes", "2", " yes", "y", "ticked"})
        EXPECT_EQ(ReadFlagText(neither), std::nullopt) << neither;
}

TEST(InputFields, put_values_into_the_window_as_typed)
{
    const RegionalMarks marks{".", ","};
    CalculatorRecord record = CalculatorRecord::AtStart(marks);
    // ApplyInput returns true although " 5,5 " is no number under the mark "."; numbers are read
    // later, by the run.
    EXPECT_TRUE(ApplyInput(record, *FindInputField("height"), " 5,5 "));
    EXPECT_EQ(record[TextField::Height], " 5,5 ") << "texts go in untouched";

    EXPECT_TRUE(ApplyInput(record, *FindInputField("topography"), "Hills"));
    EXPECT_EQ(record.listIndex(Field::TopographyList), 1);
    EXPECT_EQ(record.shownListText(Field::TopographyList), "Hills");

    // The occupancy items end at 5, so "9" selects none and is kept as typed text, yet the call
    // still succeeds.
    EXPECT_TRUE(ApplyInput(record, *FindInputField("occupancy"), "9"));
    EXPECT_EQ(record.listIndex(Field::OccupancyList), NoItem) << "no item: the value stays in the list's field";
    EXPECT_EQ(record.shownListText(Field::OccupancyList), "9");
    // Both copies start with the typed "9" still in the list. One is set through ApplyInput, the
    // other through selectItem, and whole records are compared, so any remainder of the typed text
    // would show.
    CalculatorRecord chosen = record;
    EXPECT_TRUE(ApplyInput(chosen, *FindInputField("occupancy"), "1"));
    CalculatorRecord selected = record;
    selected.selectItem(Field::OccupancyList, 1);
    EXPECT_TRUE(chosen == selected) << "an item after a typed text: as chosen in the open list";
    EXPECT_EQ(chosen.shownListText(Field::OccupancyList), FactorTables()[0]->items[1].text);

    EXPECT_TRUE(ApplyInput(record, *FindInputField("abstract-values"), "yes"));
    EXPECT_EQ(record.experimentalValues, 1);
    EXPECT_TRUE(ApplyInput(record, *FindInputField("use-measurements"), "1"));
    EXPECT_TRUE(record.measurements);

    // Taken while measurements is ticked, so a "maybe" wrongly read as "no" would change the
    // record and fail the comparison.
    const CalculatorRecord before = record;
    EXPECT_FALSE(ApplyInput(record, *FindInputField("use-measurements"), "maybe"));
    EXPECT_TRUE(record == before) << "a tick value that is none changes nothing";
}

} // namespace
} // namespace lightning
