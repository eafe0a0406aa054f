// The report's parts without a program around them: how typed texts are
// escaped for each format, and that every run the report draws is the
// window's own Compute Risks.

#include <algorithm>
#include <cctype>
#include <map>

#include <gtest/gtest.h>

#include "WorkedBuilding.h"
#include "calculator/Commands.h"
#include "calculator/OutputFields.h"
#include "model/RiskModel.h"
#include "report/Charts.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportWriters.h"
#include "report/Svg.h"

namespace lightning {
namespace {

using F = TextField;

// Checks the report from its smallest pieces up to whole documents: text escaping and number
// writing first, then the figures, then the finished HTML and Markdown. Most of the later tests
// start from the worked building, change a field or two, let BuildReportData run the calculation
// and hand the result to ComposeReport and a writer, or to the chart. Expected risks are not
// written down as numbers; they come from running the window's own command on the same inputs. The
// tests share no changing state, so they can run in any order. These marks are the usual ones,
// passed both when filling in and when calculating.
const RegionalMarks Point{".", ","};

// The risk is optional and value() throws when it is absent, so a run that ended with an error
// fails the test instead of being compared as a number.
double RiskOf(const CalculatorRecord& inputs)
{
    return RunComputeRisks(inputs, Point).breakdown.risk.value();
}

TEST(ReportText, EscapesWhatEachFormatWouldReadAsMarkup)
{
    // In the markdown column a doubled backslash in the source is one in the output. A control
    // byte is first spelled out as \x01, and Markdown then needs that backslash escaped as well,
    // hence four in the source. Block marks are escaped only where they would start a block: "#
    // heading" is, "#hashtag" is not, and "-5" stays a number. Outer blanks become &#32; because
    // Markdown would strip them.
    struct Case {
        const char* typed;
        const char* xml;
        const char* markdown;
    } cases[] = {
        {"<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;", "\\<script\\>alert(1)\\</script\\>"},
        {"&amp; \"q\" 'a'", "&amp;amp; &quot;q&quot; &#39;a&#39;", "\\&amp; \"q\" 'a'"},
        {"]]> <!--", "]]&gt; &lt;!--", "\\]\\]\\> \\<\\!--"},
        {"# heading", "# heading", "\\# heading"},
        {"#hashtag", "#hashtag", "#hashtag"},
        {"- item", "- item", "\\- item"},
        {"-5", "-5", "-5"},
        {"1. first", "1. first", "1\\. first"},
        {"0.000300", "0.000300", "0.000300"},
        {"*b* _i_ `c` |x| ~s~", "*b* _i_ `c` |x| ~s~", "\\*b\\* \\_i\\_ \\`c\\` \\|x\\| \\~s\\~"},
        {"  0.000300 ", "  0.000300 ", "&#32;&#32;0.000300&#32;"},
        {"a\x01z\x7F", "a\\x01z\\x7f", "a\\\\x01z\\\\x7f"},
        {"bad \xFF byte", "bad \\xff byte", "bad \\\\xff byte"},
        {"no\xEF\xBF\xBE char", "no\\uFFFE char", "no\\\\uFFFE char"},
        {"S\xC3\xA3o Paulo \xE2\x80\x94 \xF0\x9F\x8C\xA9", "S\xC3\xA3o Paulo \xE2\x80\x94 \xF0\x9F\x8C\xA9",
         "S\xC3\xA3o Paulo \xE2\x80\x94 \xF0\x9F\x8C\xA9"},
        {"two\nlines", "two\nlines", "two  \nlines"},
        // Bare addresses that viewers would link stay text; a time stays as typed.
        {"see https://x.example/a http://b", "see https://x.example/a http://b",
         "see https\\://x.example/a http\\://b"},
        {"ftp://f www.example.com WWW.x", "ftp://f www.example.com WWW.x", "ftp\\://f www\\.example.com WWW\\.x"},
        {"j.doe@example.com mailto:a@b.cd", "j.doe@example.com mailto:a@b.cd",
         "j.doe\u2060@example.com mailto:a\u2060@b.cd"},
        {"at 10:30, a.www", "at 10:30, a.www", "at 10:30, a.www"},
    };
    for (const Case& c : cases) {
        // Both formats are checked from the same typed text, and the text is printed on failure to
        // tell the rows apart.
        EXPECT_EQ(XmlText(c.typed), c.xml) << c.typed;
        EXPECT_EQ(MarkdownText(c.typed), c.markdown) << c.typed;
    }
}

// A picture's file is named after the -o name, which may hold any byte: the
// link must reach that file, not end at a line break or a bracket, and
// show no control character.
TEST(ReportText, PictureLinksReachTheFileWhateverItsName)
{
    // Escaping works byte by byte, so a lone \xE9 that is not valid UTF-8 still becomes %E9. The
    // colon is encoded too, which keeps a name beginning with "javascript:" from being read as a
    // scheme.
    struct Case {
        const char* file;
        const char* link;
    } cases[] = {
        {"report-activity.svg", "report-activity.svg"},
        {"my report_1~-activity.svg", "my%20report_1~-activity.svg"},
        {"two\nlines-activity.svg", "two%0Alines-activity.svg"},
        {"esc\x1b[31m\t\r\x7F-activity.svg", "esc%1B%5B31m%09%0D%7F-activity.svg"},
        {"a(b)<c>\\%\"-activity.svg", "a%28b%29%3Cc%3E%5C%25%22-activity.svg"},
        {"lat\xE9 S\xC3\xA3o-activity.svg", "lat%E9%20S%C3%A3o-activity.svg"},
        {"javascript:alert(1)#x?y-activity.svg", "javascript%3Aalert%281%29%23x%3Fy-activity.svg"},
    };
    ReportDocument document;
    document.blocks.push_back({BlockKind::Picture, "caption"});
    document.blocks.back().name = "activity";
    for (const Case& c : cases) {
        const std::string markdown = WriteReportMarkdown(document, [&](std::string_view) { return c.file; });
        // The closing bracket and line end are part of the search, so a link cut short or followed
        // by stray text does not match.
        EXPECT_NE(markdown.find(std::string("![caption](") + c.link + ")\n"), std::string::npos) << markdown;
        // The picture is the document's sole block, so its link stands on the first line.
        const std::string_view image(markdown.data(), markdown.find('\n'));
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // count as control characters.
        EXPECT_TRUE(std::ranges::none_of(image, [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }))
            << image;
    }
}

TEST(ReportText, NumbersAreWrittenTheSameUnderAnyLocale)
{
    EXPECT_EQ(SvgNumber(12.5), "12.5");
    // A tiny negative value rounds to zero and must not keep its sign as "-0".
    EXPECT_EQ(SvgNumber(-0.0001), "0");
    // Large values are written out in full, without an exponent.
    EXPECT_EQ(SvgNumber(1e20), "100000000000000000000");
    // The shortest digits that read back as the same double are expected, not the long expansion
    // of 0.1.
    EXPECT_EQ(ExactNumber(0.1), "0.1");
    EXPECT_EQ(ExactNumber(1.4154420587251713e-05), "1.4154420587251713e-05");
    EXPECT_EQ(PowerOfTenText(-6), "10\u207B\u2076");
    // Superscript one and two have code points outside the block that holds the other superscript
    // digits, so they need a check of their own.
    EXPECT_EQ(PowerOfTenText(12), "10\u00B9\u00B2");
}

TEST(ReportData, EveryFigureIsACompleteRunOfTheWindowsCommand)
{
    const CalculatorRecord inputs = test::WorkedBuilding(Point);
    const ReportData data = BuildReportData(inputs, Point, {});

    const ComputeResult alone = RunComputeRisks(inputs, Point);
    EXPECT_EQ(data.result.window, alone.window);
    EXPECT_EQ(data.result.breakdown.steps.size(), alone.breakdown.steps.size());
    // Exact equality is intended: the same calculation on the same inputs must give the same
    // double, so no tolerance is allowed.
    EXPECT_EQ(data.risk, alone.breakdown.risk);
    EXPECT_EQ(data.thunderDays, 30.0);

    // ASSERT stops the test here, because the lines below index into the list. The points start at
    // 1 day, so index 29 is 30 days, the building's own value.
    ASSERT_EQ(data.activity.size(), 300u);
    for (const ActivityPoint& point : {data.activity.front(), data.activity[29], data.activity.back()}) {
        CalculatorRecord run = inputs;
        // Going through int gives "30" rather than "30.000000", so the typed text holds no decimal
        // mark.
        run[F::ThunderDays] = std::to_string(static_cast<int>(point.thunderDays));
        EXPECT_EQ(point.risk, RiskOf(run)) << point.thunderDays;
    }
    EXPECT_EQ(data.activity[29].risk, *data.risk);

    ASSERT_EQ(data.choices.size(), 5u);
    int chosen = 0;
    for (const ChoiceList& list : data.choices) {
        for (const ChoiceBar& bar : list.bars) {
            CalculatorRecord run = inputs;
            // Every bar starts from a fresh copy of the inputs, so it differs from the building in
            // this one list alone.
            run.selectItem(list.field->list, bar.index);
            EXPECT_EQ(bar.risk, RiskOf(run)) << list.field->name << ' ' << bar.index;
            // A bool adds 0 or 1; the total must come to 5, matching one chosen bar for each of
            // the five lists.
            chosen += bar.chosen;
            if (bar.chosen) {
                EXPECT_EQ(bar.risk, data.risk);
            }
        }
    }
    EXPECT_EQ(chosen, 5);
}

TEST(ReportData, PlacesABuildingByTheThunderDaysOfItsDensity)
{
    CalculatorRecord typed = test::WorkedBuilding(Point);
    typed[F::Density] = "2.5";
    EXPECT_EQ(BuildReportData(typed, Point, {}).thunderDays, RunComputeRisks(typed, Point).breakdown.thunderDays);

    CalculatorRecord measured = test::WorkedBuilding(Point);
    measured.measurements = true;
    // 12 thunders over an area of 4 give a density of 3.0, the value converted to thunder days
    // below.
    measured[F::ThundersPerYear] = "12";
    measured[F::AreaSize] = "4";
    EXPECT_EQ(BuildReportData(measured, Point, {}).thunderDays, ThunderDaysFromDensity(3.0));

    // Beyond 300 days the axis reaches the building in whole steps.
    CalculatorRecord stormy = test::WorkedBuilding(Point);
    stormy[F::ThunderDays] = "451";
    const ReportData data = BuildReportData(stormy, Point, {});
    // 451 lies between 300 and 600, so the axis ends at 600.
    EXPECT_EQ(data.activity.back().thunderDays, 600.0);
    // A value as extreme as 1e9 does not stretch the axis, which stays at 300.
    EXPECT_EQ(ActivityThunderDays(1e9).back(), 300);
}

TEST(ReportData, AFailingRunIsShownWithItsErrorAndNoPoint)
{
    CalculatorRecord inputs = test::WorkedBuilding(Point);
    // The length takes part in every run of the curve, so none of the points can be calculated
    // either.
    inputs[F::Length] = "ten";
    const ReportData data = BuildReportData(inputs, Point, {});
    EXPECT_TRUE(data.result.failed);
    // This tests whether a risk is present, not whether it is zero; a risk of 0.0 would count as
    // true here.
    EXPECT_FALSE(data.risk);
    EXPECT_TRUE(data.activity.empty());
    EXPECT_EQ(data.activityError, data.result.error);
    const std::string svg = ActivityChartSvg(data);
    EXPECT_EQ(svg.find("class=\"building\""), std::string::npos);
    EXPECT_NE(svg.find("ends with an error before R"), std::string::npos);
    const std::string html = WriteReportHtml(ComposeReport(data, {"2026-12-16", "1.0.0"}));
    // The apostrophes around the typed text appear as &#39;, which shows that the error message is
    // escaped like other text.
    EXPECT_NE(html.find("No verdict: Compute Risks ends with the error "
                        "\u201C&#39;ten&#39; is not a valid floating point value.\u201D"),
              std::string::npos);
}

TEST(ReportData, ZeroRiskHasNoPlaceOnTheLogScale)
{
    CalculatorRecord inputs = test::WorkedBuilding(Point);
    inputs[F::ThunderDays] = "0";
    const ReportData data = BuildReportData(inputs, Point, {});
    // Zero is a valid result and must be present, unlike the absent risk of a failed run. Its
    // logarithm is not finite, so the chart explains in words instead of drawing a marker.
    EXPECT_EQ(data.risk, 0.0);
    const std::string svg = ActivityChartSvg(data);
    EXPECT_EQ(svg.find("class=\"building\""), std::string::npos);
    EXPECT_NE(svg.find("has no place on a log scale"), std::string::npos);
    // The curve of the same building under 1 to 300 days is still drawn.
    EXPECT_NE(svg.find("class=\"activity\""), std::string::npos);
}

TEST(ReportDocument, ShowsTheDetailsAndTheMarksItsFiguresAreWrittenWith)
{
    // The two marks swap their usual roles, so "2,5" below is read as two and a half.
    const RegionalMarks comma{",", "."};
    CalculatorRecord inputs = test::WorkedBuilding(comma);
    inputs[F::Height] = "2,5";
    const ReportData data = BuildReportData(inputs, comma, {"Tower <1>", "", "", "", ""});
    const std::string html = WriteReportHtml(ComposeReport(data, {"2026-12-16", "1.0.0"}));
    EXPECT_NE(html.find("<title>Lightning risk assessment: Tower &lt;1&gt;</title>"), std::string::npos);
    // The figure is looked up as the window's own text, so the report must show it character for
    // character.
    EXPECT_NE(html.find(">" + data.result.window[F::Risk] + "</td>"), std::string::npos);
    EXPECT_NE(html.find("decimal mark &quot;,&quot;, group mark &quot;.&quot;"), std::string::npos);
    EXPECT_NE(html.find("R = 0,001"), std::string::npos); // the threshold's label in the picture
    EXPECT_NE(html.find("A = 0,7"), std::string::npos);
}

// The window's colours are named for its toolkit ("clGreen"); a reader of
// the report gets them in words, in every format.
TEST(ReportDocument, SaysTheColoursInWords)
{
    // The "x" row cannot be read as a number, so the run fails and both colours stay at the usual
    // one.
    struct Case {
        const char* thunderDays;
        const char* riskColour;
        const char* statusColour;
    } cases[] = {
        {"30", "green", "the usual text colour (black)"},
        {"3000", "red", "red"},
        {"0", "navy blue", "the usual text colour (black)"},
        {"x", "the usual text colour (black)", "the usual text colour (black)"},
    };
    for (const Case& c : cases) {
        CalculatorRecord inputs = test::WorkedBuilding(Point);
        inputs[F::ThunderDays] = c.thunderDays;
        const ReportDocument document = ComposeReport(BuildReportData(inputs, Point, {}), {"2026-12-16", "1.0.0"});
        // Two-cell rows are gathered as label and value; a label that occurs twice keeps its last
        // value.
        std::map<std::string, ReportCell> shown;
        for (const ReportBlock& block : document.blocks)
            for (const auto& row : block.rows)
                if (row.size() == 2)
                    shown[row[0].text] = row[1];
        // A label that was not found yields an empty cell, so the comparison fails with a readable
        // message.
        EXPECT_EQ(shown["Risk colour"].text, c.riskColour) << c.thunderDays;
        EXPECT_EQ(shown["status colour"].text, c.statusColour) << c.thunderDays;
        const std::string html = WriteReportHtml(document);
        const std::string markdown = WriteReportMarkdown(document, [](std::string_view) { return "p.svg"; });
        for (const Colour colour : {Colour::Navy, Colour::Green, Colour::Red, Colour::BtnText, Colour::WindowText}) {
            EXPECT_EQ(html.find(ColourName(colour)), std::string::npos) << c.thunderDays;
            EXPECT_EQ(markdown.find(ColourName(colour)), std::string::npos) << c.thunderDays;
        }
    }
}

// The declarations of each selector of a style sheet, whatever media rule
// holds them: "td" -> "border: ...; overflow-wrap: ...;".
std::map<std::string, std::string> DeclarationsBySelector(std::string_view css)
{
    std::map<std::string, std::string> found;
    std::size_t from = 0;
    while (true) {
        const std::size_t open = css.find('{', from);
        if (open == std::string_view::npos)
            break;
        std::string_view selectors = css.substr(from, open - from);
        // For "@media print { td {...} }" only the opening brace is stepped over, so the inner
        // rules are read like top-level ones.
        if (selectors.find('@') != std::string_view::npos) {
            from = open + 1;
            continue;
        }
        // Relies on every rule being closed and on declarations holding no braces.
        const std::size_t close = css.find('}', open);
        const std::string_view declarations = css.substr(open + 1, close - open - 1);
        while (!selectors.empty()) {
            // Without a comma, find gives npos; the minimum turns that into the end of the text.
            const std::size_t comma = std::min(selectors.find(','), selectors.size());
            std::string_view one = selectors.substr(0, comma);
            while (!one.empty() && std::isspace(static_cast<unsigned char>(one.front())))
                one.remove_prefix(1);
            while (!one.empty() && std::isspace(static_cast<unsigned char>(one.back())))
                one.remove_suffix(1);
            // Appending keeps the declarations of a selector that occurs in several rules. The
            // added semicolon ends a last declaration written without one, so searches can include
            // it.
            found[std::string(one)] += std::string(declarations) + ";";
            selectors.remove_prefix(std::min(comma + 1, selectors.size()));
        }
        from = close + 1;
        // Skips the brace that closes a media rule, which would otherwise become part of the next
        // selector.
        while (from < css.size() && (css[from] == '}' || std::isspace(static_cast<unsigned char>(css[from]))))
            ++from;
    }
    return found;
}

// A long unbroken text the user typed (a building's name of 64 KiB) wraps
// within the page, on screen and in print, in the table's cells too.
TEST(ReportHtml, LongUnbrokenTextsWrapWithinThePage)
{
    const ReportData data =
        BuildReportData(test::WorkedBuilding(Point), Point, {std::string(65536, 'B'), "", "", "", "x"});
    const std::string html = WriteReportHtml(ComposeReport(data, {"2026-12-16", "1.0.0"}));
    // 7 is the length of "<style>".
    const std::size_t start = html.find("<style>") + 7;
    const auto rules = DeclarationsBySelector(std::string_view(html).substr(start, html.find("</style>") - start));
    for (const char* element : {"h1", "h2", "p", "th", "td", "figcaption"}) {
        // ASSERT is needed because at() below throws for an absent selector.
        ASSERT_TRUE(rules.contains(element)) << element;
        // Unlike break-word, anywhere also lowers a cell's minimum width, which lets a table
        // column shrink below the long word.
        EXPECT_NE(rules.at(element).find("overflow-wrap: anywhere"), std::string::npos) << element;
        EXPECT_NE(rules.at(element).find("word-break: break-word"), std::string::npos) << element;
    }
    // A figure keeps its blanks but may still wrap.
    EXPECT_EQ(rules.at("td.figure").find("white-space: pre;"), std::string::npos);
}

} // namespace
} // namespace lightning
