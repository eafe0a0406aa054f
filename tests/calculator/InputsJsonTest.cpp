#include "calculator/InputsJson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "calculator/Assessment.h"
#include "calculator/OutputFields.h"

namespace lightning {
namespace {

using F = TextField;

Assessment Worked(const RegionalMarks& marks)
{
    Assessment assessment;
    assessment.marks = marks;
    assessment.inputs = CalculatorRecord::AtStart(marks);
    assessment.inputs[F::ThunderDays] = "30";
    assessment.inputs[F::Length] = "10";
    assessment.inputs[F::Width] = "10";
    assessment.inputs[F::Height] = "5";
    return assessment;
}

// The assessment file is laid out exactly as the JSON library lays out
// what it reads from it: two blanks a level, members in order, its escapes.
TEST(InputsJson, the_assessment_file_reads_back_as_the_json_library_writes_it)
{
    struct Case {
        const char* name;
        RegionalMarks marks;
        void (*change)(Assessment&);
    };
    const Case cases[] = {
        {"worked, computed", {".", ","}, [](Assessment& a) { a.computed = true; }},
        {"worked, not computed", {",", "."}, [](Assessment&) {}},
        {"failing run, computed", {".", ","}, [](Assessment& a) {
             a.inputs[F::Height] = std::string("x");
             a.computed = true;
         }},
        {"typed list text, ticks and details", {"\u066B", "\u066C"}, [](Assessment& a) {
             a.inputs.selectItem(Field::TopographyList, -1, "Hil \"l\" \\ s/");
             a.inputs.measurements = true;
             a.inputs.experimentalValues = 1;
             a.details = {"Tower <B> & \"C\"", "Rua 1, S\u00e3o Paulo", "\U0001F600", "", "a\tb\r\nc\u2028"};
             a.computed = true;
         }},
        {"no marks", {"", ""}, [](Assessment& a) { a.computed = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Assessment assessment = Worked(c.marks);
        c.change(assessment);
        const std::string text = WriteAssessment(assessment);
        EXPECT_EQ(text, nlohmann::ordered_json::parse(text).dump(2) + "\n");
    }
}

// A text refused for its control characters is refused for them, however
// long its escapes would make the file: "\b" is written in two bytes.
TEST(InputsJson, control_characters_are_refused_as_such_not_as_a_file_too_large)
{
    Assessment assessment = Worked({".", ","});
    const std::string backspaces(60000, '\b');
    assessment.details = {backspaces, backspaces, backspaces, backspaces, backspaces};
    try {
        WriteAssessment(assessment);
        ADD_FAILURE() << "written";
    } catch (const AssessmentError& error) {
        EXPECT_STREQ(error.what(), "not saved: details.building: holds a control character");
    }
}

// compute --json keeps "Risk bold" beside "Risk colour", the assessment
// file after every other result; otherwise both list the same.
TEST(InputsJson, results_by_the_output_names_with_risk_bold_where_each_reader_expects_it)
{
    CalculatorRecord window = Worked({".", ","}).inputs;
    window.riskBold = true;
    for (const RiskBoldAt at : {RiskBoldAt::AfterRiskColour, RiskBoldAt::End}) {
        std::string text;
        JsonWriter json(text);
        WriteResultsJson(json, window, at);
        const nlohmann::ordered_json results = nlohmann::ordered_json::parse(text);
        std::vector<std::string> keys;
        for (const auto& [key, value] : results.items())
            keys.push_back(key);
        std::vector<std::string> expected(OutputNames().begin(), OutputNames().end());
        const auto colour = std::find(expected.begin(), expected.end(), "Risk colour");
        ASSERT_NE(colour, expected.end());
        expected.insert(at == RiskBoldAt::End ? expected.end() : colour + 1, "Risk bold");
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(results["Risk bold"], true);
        const auto values = OutputValues(window);
        for (std::size_t i = 0; i < OutputCount; ++i)
            EXPECT_EQ(results[std::string(OutputNames()[i])], std::string(values[i]));
    }
}

} // namespace
} // namespace lightning
