/*
 * Builds two drawings from one ReportData, which is only read: a curve of risk against thunder
 * days, and a list of bars giving the risk for each item of each choice. Both first take their
 * axis from ReportRiskDecades, so a risk has the same scale in either, and turn risks into
 * coordinates through RiskPosition. Shapes are then added to a Drawing, and the two Svg functions
 * hand the finished Drawing to DrawingSvg for its text.
 */
#include "report/Charts.h"

#include <algorithm>
#include <cmath>

#include "model/RiskModel.h"
#include "report/Svg.h"

namespace lightning {

namespace {

// The bands and threshold lines use these two numbers, while the bars take their colour from
// RiskVerdict, so the two must agree. The labels "0.001" and "0.00001" in both charts are written
// out separately and have to change with them.
constexpr double NeededAbove = 0.001;  // verdict thresholds, as the window compares them
constexpr double OptionalFrom = 0.00001;

// The verdict bands' shades and the bars' colours, by verdict.
struct VerdictColours {
    std::string_view band;
    // Also the text colour of the band's label, where the pale band shade would be unreadable.
    std::string_view bar;
    // Shown on the band and also written as its data-verdict mark.
    std::string_view label;
};

// The colours are static, so the returned reference stays valid. NotNeeded leaves the switch and
// is also the answer for a value outside the enumeration.
const VerdictColours& ColoursOf(VerdictKind kind)
{
    static const VerdictColours Needed{"#fbd9d9", "#c62828", "needed"};
    static const VerdictColours Optional{"#fdefc8", "#e08a00", "optional"};
    static const VerdictColours NotNeeded{"#dcf0dc", "#2e7d32", "not needed"};
    switch (kind) {
    case VerdictKind::Needed: return Needed;
    case VerdictKind::Optional: return Optional;
    case VerdictKind::NotNeeded: break;
    }
    return NotNeeded;
}

// A threshold as the report's numbers are written: "0,001" under ",".
std::string ThresholdText(std::string_view decimal, const RegionalMarks& marks)
{
    // The text must contain a point: without one, find gives npos and replace throws
    // std::out_of_range. The callers pass literals that have it.
    std::string text(decimal);
    const std::size_t point = text.find('.');
    text.replace(point, 1, marks.decimal);
    return text;
}

// Where a risk lies between two ends of an axis, on the log scale of the
// decades; risks below or above the axis sit at its ends.
double RiskPosition(double risk, const RiskDecades& decades, double start, double end)
{
    // With decades -6 to -2, a risk of 0.001 has the logarithm -3 and the fraction (-3 + 6) / 4 =
    // 0.75. Between start 362 and end 40 that is 362 - 0.75 * 322 = 120.5. The end may be smaller
    // than the start, which turns the axis round.
    const double fraction = (std::log10(risk) - decades.low) / (decades.high - decades.low);
    return start + std::clamp(fraction, 0.0, 1.0) * (end - start);
}

// Zero and negative risks have no finite logarithm. NaN fails the first comparison and infinity
// the second test, so a risk that passes can go to RiskPosition.
bool OnLogScale(double risk)
{
    return risk > 0 && std::isfinite(risk);
}

// 50 for 300: a round step that gives about six ticks.
int RoundStep(double span)
{
    // For 300 the rough step is 50 and the power 10; 10 and 20 are too small, so 50 is taken. For
    // 365 the rough step is about 60.8, and the next round step is 100. The result is at least 1,
    // or the tick loop would never advance.
    const double rough = span / 6;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= rough)
            return std::max(1, static_cast<int>(factor * power));
    return std::max(1, static_cast<int>(10 * power));
}

} // namespace

std::string PowerOfTenText(int exponent)
{
    static constexpr std::string_view Superscripts[] = {"\u2070", "\u00B9", "\u00B2", "\u00B3", "\u2074",
                                                        "\u2075", "\u2076", "\u2077", "\u2078", "\u2079"};
    std::string text = "10";
    if (exponent < 0)
        text += "\u207B";
    // The sign was written above, so only digits reach the table: -6 becomes "10" followed by a
    // raised minus and a raised 6.
    for (const char digit : std::to_string(std::abs(exponent)))
        text += Superscripts[digit - '0'];
    return text;
}

RiskDecades ReportRiskDecades(const ReportData& data)
{
    // The axis covers at least these risks, so both verdict thresholds lie inside it even when the
    // data is empty. Data can only widen it: a risk of 0.03 moves the upper end from -2 to -1, the
    // next whole decade.
    double low = 0.000001, high = 0.01;
    const auto include = [&](double risk) {
        if (OnLogScale(risk)) {
            low = std::min(low, risk);
            high = std::max(high, risk);
        }
    };
    for (const ActivityPoint& point : data.activity)
        include(point.risk);
    for (const ChoiceList& list : data.choices)
        for (const ChoiceBar& bar : list.bars)
            if (bar.risk)
                include(*bar.risk);
    if (data.risk)
        include(*data.risk);
    RiskDecades decades{static_cast<int>(std::floor(std::log10(low))), static_cast<int>(std::ceil(std::log10(high))),
                        1};
    if (decades.high <= decades.low)
        decades.high = decades.low + 1;
    // Division rounded up, which keeps the axis to eleven ticks at the most: 4 decades give (4 +
    // 9) / 10 = 1, and 12 give 21 / 10 = 2.
    decades.step = std::max(1, (decades.high - decades.low + 9) / 10);
    return decades;
}

Drawing ActivityChart(const ReportData& data)
{
    constexpr double Width = 680, Height = 420;
    constexpr double Left = 84, Right = Width - 24, Top = 40, Bottom = Height - 58;
    const RiskDecades decades = ReportRiskDecades(data);
    // The last point is taken as the one with the most thunder days, so the activity must be in
    // ascending order. The x below does not clamp, and a larger value earlier in the list would be
    // drawn outside the frame.
    const double daysEnd = data.activity.empty() ? 300 : std::max(300.0, data.activity.back().thunderDays);
    const auto x = [&](double days) { return Left + days / daysEnd * (Right - Left); };
    // Drawing coordinates grow downwards, so the low end of the scale is Bottom and the high end
    // Top.
    const auto y = [&](double risk) { return RiskPosition(risk, decades, Bottom, Top); };

    Drawing drawing{Width, Height, "Risk against lightning activity", {}};
    Shape& title = drawing.text(Width / 2, 22,
                                "Risk against lightning activity: this building under 1 to " + SvgNumber(daysEnd) +
                                    " thunder days a year",
                                TextAnchor::Middle);
    title.fontSize = 13;
    title.bold = true;

    // The verdict bands, from the top: needed, optional, not needed.
    const double needed = y(NeededAbove), optional = y(OptionalFrom);
    // The bands share their edges and fill the plot without gaps. On the smallest axis, -6 to -2,
    // the edges are at 120.5 and 281.5.
    const struct {
        VerdictKind kind;
        double from, to;
    } bands[] = {{VerdictKind::Needed, Top, needed},
                 {VerdictKind::Optional, needed, optional},
                 {VerdictKind::NotNeeded, optional, Bottom}};
    for (const auto& band : bands) {
        const VerdictColours& colours = ColoursOf(band.kind);
        drawing.rect(Left, band.from, Right - Left, band.to - band.from, std::string(colours.band))
            .mark("class", "band")
            .mark("data-verdict", std::string(colours.label));
        drawing.text(Right - 6, band.from + 14, std::string(colours.label), TextAnchor::End, std::string(colours.bar))
            .bold = true;
    }

    // Decades of R, and the thunder days.
    for (int decade = decades.low; decade <= decades.high; decade += decades.step) {
        const double at = y(std::pow(10.0, decade));
        drawing.line(Left - 5, at, Right, at, "#999999", 0.5)
            .mark("class", "risk-tick")
            .mark("data-decade", std::to_string(decade));
        drawing.text(Left - 8, at + 4, PowerOfTenText(decade), TextAnchor::End);
    }
    const int dayStep = RoundStep(daysEnd);
    for (int days = 0; days <= daysEnd; days += dayStep) {
        drawing.line(x(days), Bottom, x(days), Bottom + 5, "#000000");
        drawing.text(x(days), Bottom + 18, std::to_string(days), TextAnchor::Middle);
    }
    drawing.rect(Left, Top, Right - Left, Bottom - Top, {}, "#000000");
    drawing.text((Left + Right) / 2, Height - 18, "Thunder days a year (Td)", TextAnchor::Middle);
    drawing.text(20, (Top + Bottom) / 2, "Risk R (log scale)", TextAnchor::Middle).upward = true;

    // The thresholds, labelled with their values.
    for (const auto& [value, text] : {std::pair{NeededAbove, "0.001"}, std::pair{OptionalFrom, "0.00001"}}) {
        const double at = y(value);
        drawing.line(Left, at, Right, at, "#444444").mark("class", "threshold").dashed = true;
        drawing.text(Right - 6, at - 4, "R = " + ThresholdText(text, data.marks), TextAnchor::End, "#333333");
    }

    // The curve, broken where a run gave no risk the scale can show.
    std::vector<double> points;
    const auto flush = [&] {
        if (!points.empty())
            drawing.polyline(std::move(points), "#1a3a8a", 1.8).mark("class", "activity");
        // A moved-from vector has no guaranteed content; clearing it makes the next run start
        // empty.
        points.clear();
    };
    for (const ActivityPoint& point : data.activity) {
        if (!OnLogScale(point.risk)) {
            flush();
            continue;
        }
        points.push_back(x(point.thunderDays));
        points.push_back(y(point.risk));
    }
    // The last run has no unshowable point after it to end it.
    flush();

    // This building.
    std::string note;
    // The order matters: each test reads a value only after an earlier one found it present. An
    // empty note therefore means that both risk and thunder days exist, which the else branch
    // below relies on.
    if (!data.risk)
        note = "This building has no risk to show: its Compute Risks ends with an error before R.";
    else if (!OnLogScale(*data.risk))
        note = "This building's R = " + data.result.window[TextField::Risk] + " has no place on a log scale.";
    else if (!data.thunderDays || *data.thunderDays < 0 || *data.thunderDays > daysEnd)
        note = "This building's thunder days lie outside the picture.";
    if (!note.empty()) {
        drawing.text(Left + 6, Bottom - 8, note).mark("class", "note");
    } else {
        const double cx = x(*data.thunderDays), cy = y(*data.risk);
        Shape& point = drawing.circle(cx, cy, 5, "#000000", "#ffffff")
                           .mark("class", "building")
                           .mark("data-risk", ExactNumber(*data.risk))
                           .mark("data-thunder-days", ExactNumber(*data.thunderDays));
        point.strokeWidth = 1.5;
        // The label goes towards the middle of the plot, so that it does not run over the nearer
        // edge. At 150 of 300 days cx is exactly 370, the middle, and the label is still on the
        // right.
        const bool leftSide = cx > (Left + Right) / 2;
        drawing
            .text(leftSide ? cx - 9 : cx + 9, cy - 8, "this building: R = " + data.result.window[TextField::Risk],
                  leftSide ? TextAnchor::End : TextAnchor::Start)
            .bold = true;
    }
    // Placed at the top, since the note about this building may stand at the bottom at the same
    // time.
    if (data.activity.empty() && !data.activityError.empty())
        drawing.text(Left + 6, Top + 32, "No curve: " + data.activityError).mark("class", "note");
    return drawing;
}

Drawing ChoicesChart(const ReportData& data)
{
    constexpr double Width = 760, Left = 480, Right = Width - 20, Top = 58;
    constexpr double Heading = 24, Row = 18, BarHeight = 12;
    // The height follows the lists: two lists with 3 and 5 bars give 94 + 2 * 24 + 8 * 18 = 286,
    // and the plot ends at 250. The 36 below it hold the tick labels and the axis caption.
    double height = Top + 36;
    for (const ChoiceList& list : data.choices)
        height += Heading + Row * static_cast<double>(list.bars.size());
    const double bottom = height - 36;
    const RiskDecades decades = ReportRiskDecades(data);
    const auto x = [&](double risk) { return RiskPosition(risk, decades, Left, Right); };

    Drawing drawing{Width, height, "What each choice weighs", {}};
    Shape& title = drawing.text(Width / 2, 22,
                                "What each choice weighs: R with each item of a list, the rest unchanged",
                                TextAnchor::Middle);
    title.fontSize = 13;
    title.bold = true;

    const double needed = x(NeededAbove), optional = x(OptionalFrom);
    // Here risk grows to the right, so the bands run in the opposite order to those of the
    // activity chart.
    const struct {
        VerdictKind kind;
        double from, to;
    } bands[] = {{VerdictKind::NotNeeded, Left, optional},
                 {VerdictKind::Optional, optional, needed},
                 {VerdictKind::Needed, needed, Right}};
    for (const auto& band : bands) {
        const VerdictColours& colours = ColoursOf(band.kind);
        drawing.rect(band.from, Top, band.to - band.from, bottom - Top, std::string(colours.band))
            .mark("class", "band")
            .mark("data-verdict", std::string(colours.label));
        drawing
            .text((band.from + band.to) / 2, Top - 6, std::string(colours.label), TextAnchor::Middle,
                  std::string(colours.bar))
            .bold = true;
    }
    for (int decade = decades.low; decade <= decades.high; decade += decades.step) {
        const double at = x(std::pow(10.0, decade));
        drawing.line(at, Top, at, bottom + 5, "#999999", 0.5)
            .mark("class", "risk-tick")
            .mark("data-decade", std::to_string(decade));
        drawing.text(at, bottom + 18, PowerOfTenText(decade), TextAnchor::Middle);
    }
    drawing.text((Left + Right) / 2, height - 6, "Risk R (log scale)", TextAnchor::Middle);
    drawing.text(Left - 8, Top - 6, "Risk", TextAnchor::End).bold = true;
    drawing.text(8, Top - 6, "Item of each list (A to E of the factor product)").bold = true;

    // Moves down by Heading for each list and Row for each bar, the same amounts as in the height
    // above, so it ends at the plot's bottom. A change to one sum must be made in the other.
    double top = Top;
    for (const ChoiceList& list : data.choices) {
        std::string heading(1, list.letter);
        heading += ": ";
        heading += list.field->caption;
        Shape& shown = drawing.text(8, top + 16, heading);
        shown.bold = true;
        shown.fontSize = 12;
        top += Heading;
        for (const ChoiceBar& bar : list.bars) {
            const double middle = top + Row / 2;
            std::string label = bar.chosen ? "\u25B8 " : "   ";
            label += bar.item;
            drawing.text(8, middle + 4, label).bold = bar.chosen;
            // "error" stands only where a bar has an error and no risk; a bar with both still
            // shows its risk text.
            drawing.text(Left - 8, middle + 4, bar.error.empty() || bar.risk ? bar.riskText : "error", TextAnchor::End)
                .bold = bar.chosen;
            // A risk of zero keeps its row and text but gets no bar.
            if (bar.risk && OnLogScale(*bar.risk)) {
                const VerdictColours& colours = ColoursOf(RiskVerdict(*bar.risk).kind);
                // The length is measured from the axis's low end, not from zero risk, so a risk
                // exactly at that end has a bar of no width. The chosen item's bar is also
                // outlined in black.
                Shape& shape = drawing
                                   .rect(Left, middle - BarHeight / 2, std::max(0.0, x(*bar.risk) - Left), BarHeight,
                                         std::string(colours.bar), bar.chosen ? "#000000" : "")
                                   .mark("class", "bar")
                                   .mark("data-list", std::string(list.field->name))
                                   .mark("data-item", std::to_string(bar.index))
                                   .mark("data-risk", ExactNumber(*bar.risk));
                shape.strokeWidth = 1.5;
            }
            top += Row;
        }
    }
    for (const auto& [value, text] : {std::pair{NeededAbove, "0.001"}, std::pair{OptionalFrom, "0.00001"}}) {
        const double at = x(value);
        drawing.line(at, Top, at, bottom, "#444444").mark("class", "threshold").dashed = true;
        drawing.text(at, Top + 10, ThresholdText(text, data.marks), TextAnchor::Middle, "#333333").fontSize = 9;
    }
    drawing.rect(Left, Top, Right - Left, bottom - Top, {}, "#000000");
    return drawing;
}

std::string ActivityChartSvg(const ReportData& data)
{
    return DrawingSvg(ActivityChart(data));
}

std::string ChoicesChartSvg(const ReportData& data)
{
    return DrawingSvg(ChoicesChart(data));
}

} // namespace lightning
