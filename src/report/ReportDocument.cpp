/*
 * Composes the report as a list of blocks (title, headings, paragraphs, tables, code, pictures)
 * from figures that were computed beforehand. ComposeReport sets the order and calls one helper
 * for each table and for the verdict. The inputs table reads the record as it went into the run,
 * while the verdict and the figures read the window's record after the run, so their texts match
 * what the window shows. Colours travel with blocks and cells as Colour values, and ColourHex and
 * ColourWords give their written forms.
 */
#include "report/ReportDocument.h"

#include "Version.h"

#include "calculator/ControlTable.h"
#include "calculator/OutputFields.h"
#include "model/FactorTables.h"
#include "platform/LocalTime.h"
#include "report/Charts.h"
#include "report/Svg.h"

namespace lightning {

namespace {

ReportBlock Heading(std::string text)
{
    return {BlockKind::Heading, std::move(text)};
}

ReportBlock Paragraph(std::string text)
{
    return {BlockKind::Paragraph, std::move(text)};
}

ReportCell Cell(std::string_view text)
{
    return {std::string(text), {}, false};
}

// Differs from Cell in the last member, which marks the text as a figure, and in the colour it may
// carry.
ReportCell Figure(std::string_view text, std::optional<Colour> colour = {})
{
    return {std::string(text), colour, true};
}

// The factor of a list's item as its table holds it: 0.7, 1, 1.3.
std::string FactorText(double factor, const RegionalMarks& marks)
{
    // ExactNumber's point is swapped for the reader's decimal mark: with a comma, 0.7 becomes 0,7.
    // A whole factor such as 1 has no point and passes unchanged.
    std::string text = ExactNumber(factor);
    const std::size_t point = text.find('.');
    if (point != std::string::npos)
        text.replace(point, 1, marks.decimal);
    return text;
}

ReportBlock DetailsTable(const ReportData& data, const ReportMeta& meta)
{
    const AssessmentDetails& details = data.details;
    ReportBlock table{BlockKind::Table, {}};
    table.rows.push_back({Cell("Assessment"), Cell("")});
    // The pairs hold pointers into data, so no text is copied to build the list. A detail left
    // blank still gets its row, with an empty cell.
    for (const auto& [name, value] : {std::pair{"Building or project", &details.building},
                                      std::pair{"Address", &details.address},
                                      std::pair{"Client", &details.client},
                                      std::pair{"Assessor", &details.assessor}})
        table.rows.push_back({Cell(name), Cell(*value)});
    table.rows.push_back({Cell("Date"), Cell(meta.date)});
    table.rows.push_back({Cell("Program"), Cell("lightning-risk " + meta.version)});
    // The marks stand in quotes so that a space used as group mark can be seen.
    std::string marks = "decimal mark \"" + data.marks.decimal + "\", group mark \"" + data.marks.group + "\"";
    table.rows.push_back({Cell("Numbers written with"), Cell(marks)});
    return table;
}

// An empty verdict name is the sign that the run ended in an error, and the paragraph then quotes
// that error and carries no colour. Otherwise it joins the window's panel texts with the Risk as
// the window shows it, not the unrounded R in data.risk.
ReportBlock VerdictParagraph(const ReportData& data)
{
    const CalculatorRecord& window = data.result.window;
    if (VerdictName(window).empty()) {
        std::string text = "No verdict: Compute Risks ends with the error \u201C" + data.result.error + "\u201D";
        return Paragraph(std::move(text));
    }
    std::string text = window.panels[0];
    if (!window.panels[1].empty())
        text += " " + window.panels[1] + ".";
    text += " Risk R = " + window[TextField::Risk] + ".";
    ReportBlock block = Paragraph(std::move(text));
    // The same colour as the Risk row of the figures table, so the two agree.
    block.colour = window.riskColour;
    return block;
}

// One row for each input field, in the order InputFields gives them. Only lists fill the Factor
// column.
ReportBlock InputsTable(const ReportData& data)
{
    const CalculatorRecord& inputs = data.inputs;
    ReportBlock table{BlockKind::Table, {}};
    table.rows.push_back({Cell("Input"), Cell("As typed or chosen"), Cell("Factor")});
    for (const InputField& field : InputFields()) {
        switch (field.kind) {
        case InputKind::Text:
            table.rows.push_back({Cell(field.caption), Figure(inputs[field.text]), Cell("")});
            break;
        case InputKind::Flag:
            // Flags other than UseMeasurements take this second branch, which shows the
            // experimental values setting as one of two item texts. Just the value 1 picks the
            // second; another value shows the first.
            if (field.flag == Flag::UseMeasurements)
                table.rows.push_back(
                    {Cell(field.caption), Cell(inputs.measurements ? "ticked" : "not ticked"), Cell("")});
            else
                table.rows.push_back({Cell(Control(Field::ExperimentalValues).caption),
                                      Cell(inputs.experimentalValues == 1 ? ExperimentalValuesItems[1]
                                                                          : ExperimentalValuesItems[0]),
                                      Cell("")});
            break;
        case InputKind::List: {
            const FactorTable& factors = *FactorTables()[ListSlot(field.list)];
            const int index = inputs.listIndex(field.list);
            // Slot 0 gives A and slot 4 gives E. BuildReportData derives its letters in the same
            // way, and the method text names the factors in this order, so reordering the slots
            // changes the meaning of all three.
            std::string letter(1, static_cast<char>('A' + ListSlot(field.list)));
            // The check comes before the items are indexed, since a list may hold text that
            // matches none of them. Such a list shows its text and no factor.
            if (factors.contains(index)) {
                const FactorItem& item = factors.items[static_cast<std::size_t>(index)];
                table.rows.push_back({Cell(field.caption), Cell(std::string(item.text) + " (item " +
                                                                std::to_string(index) + ")"),
                                      Cell(letter + " = " + FactorText(item.factor, data.marks))});
            } else {
                table.rows.push_back({Cell(field.caption),
                                      Cell("\u201C" + std::string(inputs.shownListText(field.list)) +
                                           "\u201D, no item of the list"),
                                      Cell(letter + ": none")});
            }
            break;
        }
        }
    }
    return table;
}

// Names and values are parallel arrays walked with one running position: first the text fields,
// then the two colours, then whatever remains up to OutputCount. A new output has to be added to
// the right stretch, or names and values drift apart.
ReportBlock FiguresTable(const ReportData& data)
{
    const CalculatorRecord& window = data.result.window;
    const auto& names = OutputNames();
    const auto values = OutputValues(window);
    ReportBlock table{BlockKind::Table, {}};
    table.rows.push_back({Cell("Figure"), Cell("As the window shows it")});
    for (std::size_t i = 0; i < CalculatorRecord::TextFieldCount; ++i) {
        const bool risk = i == static_cast<std::size_t>(TextField::Risk);
        const std::optional<Colour> colour = risk ? std::optional(window.riskColour) : std::nullopt;
        table.rows.push_back({Cell(names[i]), Figure(values[i], colour)});
    }
    // The two colours follow the texts: the window's names for them
    // ("clGreen") mean nothing on paper, so they are said in words, in the
    // colour itself.
    const Colour colours[] = {window.riskColour, window.statusColour};
    // Starts where the text fields stopped. The colours array must keep risk before status,
    // because the names are taken by position.
    std::size_t i = CalculatorRecord::TextFieldCount;
    for (const Colour colour : colours) {
        table.rows.push_back({Cell(names[i]), Cell(ColourWords(colour))});
        table.rows.back().back().colour = colour;
        ++i;
    }
    // Carries on after the two colours. An empty value here is written as (none), whereas an empty
    // text field above stays blank.
    for (; i < OutputCount; ++i)
        table.rows.push_back({Cell(names[i]), Figure(values[i].empty() ? "(none)" : values[i])});
    return table;
}

// One entry is one paragraph; adjacent literals join, so a lost comma would merge two of them. The
// formulas and thresholds are prose and do not follow the model if it changes. A worked case: a
// building 20 by 10 by 5 m has Ae = 200 + 200 + 100 = 500 m², so Ac = 0.0005 km². Td = 25 gives Ng
// of about 2.236, hence N of about 0.00112. With all factors 1, R is the same, just above 0.001: a
// rod is needed and the Risk is red.
constexpr std::string_view MethodText[] = {
    "The weighting-factor method estimates how many lightning strikes a year the building collects and "
    "weights that number by five properties of the building. Every figure below comes from the same "
    "Compute Risks as the window's, step by step in the order given here.",
    "Lightning density Ng, strikes per km\u00B2 a year, comes in one of three ways. From the thunder days Td "
    "of the place: Ng = 0.04 \u00B7 Td^1.25. As a density measured or read from a map and typed: Ng as "
    "typed, and the equivalent thunder days Td = (Ng / 0.04)^0.8. Or, with \u201CUse this\u201D ticked, from "
    "a count of strikes over an area: Ng = Thunders/Year / Size of your area.",
    "The exposure area of the roof and four walls is Ae = L \u00B7 W + 2 \u00B7 L \u00B7 H + 2 \u00B7 W "
    "\u00B7 H in m\u00B2, from the length, width and height in metres; with \u201CUse Abstract Values "
    "( Physics )\u201D the area of a circle of radius H is added: Ae = \u03C0 \u00B7 H^2 + L \u00B7 W + "
    "2 \u00B7 L \u00B7 H + 2 \u00B7 W \u00B7 H. The capture area is Ac = Ae / 1000000 in km\u00B2, and the "
    "building is expected to be struck N = Ac \u00B7 Ng times a year.",
    "The five lists give the factors A (occupancy), B (construction), C (contents), D (location among "
    "the neighbours) and E (topography). Their product P = A \u00B7 B \u00B7 C \u00B7 D \u00B7 E weights "
    "N into the yearly risk R = P \u00B7 N. The three \u201C1 /\u201D figures are 1 / R, 1 / N and "
    "(1 / N) \u00B7 10000.",
    "The verdict: above R = 0.001 a lightning rod or dissipator is needed; from 0.00001 to 0.001 it is "
    "optional; below 0.00001 it is not needed. The Risk is shown red above 0.001, green between 0.000001 "
    "and 0.001, and navy at or below 0.000001, so a risk between 0.000001 and 0.00001 is green yet needs "
    "no rod.",
};

// Fixed text: the numbers in it are quoted measurements and do not come from the run being
// reported.
constexpr std::string_view PrecisionParagraph =
    "What the figures rest on: every step is computed in the 80-bit extended format of the processor's own "
    "x87 unit and rounded to a double where the window stores a figure. The powers Td^1.25 and (Ng / 0.04)^0.8 "
    "use its FYL2X and F2XM1 instructions, whose last bit can differ from one processor model to another: "
    "measured, the stored density of about one in 200 thunder-day values differs between two machines (Td "
    "293.1 gives 48.50983130777405 on one and the double below it on the other). The window's texts "
    "practically never show it; the last digits of the breakdown can. Values in the breakdown are written "
    "in the fewest digits that read back as the very number the run holds.";

} // namespace

// The view refers to a constant that lives as long as the program, so callers may keep it.
std::string_view PrecisionText()
{
    return PrecisionParagraph;
}

// The two system text colours have no fixed value of their own and come out black. The switch has
// no default, which lets a compiler warn when a new Colour is not handled; ColourWords is built
// alike and needs the same case.
std::string_view ColourHex(Colour colour)
{
    switch (colour) {
    case Colour::Navy: return "#000080";
    case Colour::Green: return "#008000";
    case Colour::Red: return "#ff0000";
    case Colour::BtnText:
    case Colour::WindowText: break;
    }
    return "#000000";
}

std::string_view ColourWords(Colour colour)
{
    switch (colour) {
    case Colour::Navy: return "navy blue";
    case Colour::Green: return "green";
    case Colour::Red: return "red";
    case Colour::BtnText:
    case Colour::WindowText: break;
    }
    return "the usual text colour (black)";
}

// Date and version are taken once and passed on as values, so outputs composed from one ReportMeta
// carry the same date.
ReportMeta ReportMetaNow()
{
    return {TodayInLocalTime(), ProgramVersionText};
}

// Works for a failed run too: the verdict paragraph and the end of the breakdown then give the
// error, and the other sections still appear.
ReportDocument ComposeReport(const ReportData& data, const ReportMeta& meta)
{
    ReportDocument document;
    document.title = "Lightning risk assessment";
    if (!data.details.building.empty())
        document.title += ": " + data.details.building;
    auto& blocks = document.blocks;
    blocks.push_back({BlockKind::Title, document.title});
    blocks.push_back(DetailsTable(data, meta));
    // Without notes the heading is left out as well, so no empty section appears.
    if (!data.details.notes.empty()) {
        blocks.push_back(Heading("Notes"));
        blocks.push_back(Paragraph(data.details.notes));
    }

    blocks.push_back(Heading("Verdict"));
    blocks.push_back(VerdictParagraph(data));

    blocks.push_back(Heading("Inputs"));
    blocks.push_back(InputsTable(data));

    blocks.push_back(Heading("Figures"));
    blocks.push_back(FiguresTable(data));

    blocks.push_back(Heading("Breakdown"));
    blocks.push_back(Paragraph("Each formula with this run's values put in, as lightning-risk-cli compute "
                               "prints it."));
    std::string lines;
    // A failed run lists the lines its breakdown holds and then its error. Everything goes into a
    // single code block, with each line ending in a newline.
    for (const std::string& line : BreakdownLines(data.result.breakdown))
        lines += line + "\n";
    if (data.result.failed)
        lines += "Error: " + data.result.error + "\n";
    blocks.push_back({BlockKind::Code, std::move(lines)});
    blocks.push_back(Paragraph(std::string(PrecisionText())));

    blocks.push_back(Heading("Risk against lightning activity"));
    ReportBlock activity{BlockKind::Picture,
                         "R of this building, its areas and factors unchanged, over the thunder days of a year; the "
                         "point marks this building."};
    // The chart is drawn from the whole of data, since it needs the activity points as well as the
    // building's own place, which may be absent. The block is moved into the list afterwards,
    // which spares copying its shapes.
    activity.picture = ActivityChart(data);
    activity.name = "activity";
    blocks.push_back(std::move(activity));

    blocks.push_back(Heading("What each choice weighs"));
    ReportBlock choices{BlockKind::Picture,
                        "For each list, R with each of its items and every other input unchanged (\u25B8 marks "
                        "the item chosen): a bar that crosses a threshold is a choice that changes the verdict."};
    // Uses the runs already stored for each list item; a run that failed has a bar entry with an
    // error and possibly no risk.
    choices.picture = ChoicesChart(data);
    choices.name = "choices";
    blocks.push_back(std::move(choices));

    blocks.push_back(Heading("Method"));
    for (const std::string_view text : MethodText)
        blocks.push_back(Paragraph(std::string(text)));
    return document;
}

} // namespace lightning
