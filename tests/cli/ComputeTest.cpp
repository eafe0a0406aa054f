/*
 * Runs the compute command inside the test process and checks its exit code, its output and its
 * error text. Successful runs return 0 with an empty error text; failed ones return 1 but still
 * print the window and the steps reached so far. The JSON form is parsed back, so its escaping is
 * tested along with its values.
 */
#include "cli/Compute.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace lightning::cli {
namespace {

using test::RunInProcess;

TEST(Compute, prints_the_worked_run_as_the_window_shows_it)
{
    const test::Outcome outcome = RunInProcess(test::WorkedOptions({"compute", "--density", "0"}));
    EXPECT_EQ(outcome.code, 0);
    EXPECT_EQ(outcome.err, "");
    // Whole lines with indent and line end, so the blanks inside the quotes count as part of the
    // shown text. The window rounds what the breakdown gives in full: 2.808416783184859 appears as
    // "2.808", 11869083.51 as "11,869,084". Each line is searched for by itself, so their order
    // isn't tested.
    const char* lines[] = {
        "  Thunder Days         \"30\"\n",
        "  Lightning Density    \"2.808\"\n",
        "  Occupancy            \"Neighbour with same size + antenna\" (item 1)\n",
        "  Ae                   \"300.000\"\n",
        "  Ac                   \"0.000300 \"\n",
        "  N                    \"0.00084  \"\n",
        "  Risk                 \"0.00001415\"  clGreen, bold\n",
        "  Prob 1 /             \"1186.91\"\n",
        "  1 /                  \"70,649\"\n",
        "  Prob using LDS 1 /   \"11,869,084\"\n",
        "  status colour        clBtnText\n",
        "  panel 0              \"Lightning Rod or Dissipator unneeded, but optional!\"\n",
        "  panel 1              \"Lightning Dissipators are inexpensives\"\n",
        "Verdict: optional\n",
        "  Ng = 0.04 · Td^1.25 = 0.04 · 30^1.25 = 2.808416783184859\n",
        "  N = Ac · Ng = 0.0003 · 2.808416783184859 = 0.0008425250349554576\n",
        "  R = P · N = 0.0168 · 0.0008425250349554576 = 0.000014154420587251687\n",
    };
    for (const char* line : lines)
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "in\n" << outcome.out;
    EXPECT_EQ(outcome.out.find("Error"), std::string::npos);
}

TEST(Compute, shows_what_a_failed_run_left_and_the_dialog_text)
{
    // The cases stop at different depths. The start values give N = 0 and get as far as 1 / R,
    // leaving the risk text empty. A density of "2,5" fails at the first read, so the error
    // follows the breakdown's heading with no step between.
    const struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::vector<const char*> lines;
        const char* error;
    } cases[] = {
        {"start values", {"compute"},
         {"  Lightning Density    \"0.000\"\n", "  Ac                   \"0.000000 \"\n",
          "  Risk                 \"\"  clNavy, bold\n", "  Prob 1 /             \"1\"\n", "Verdict: none\n",
          "  R = P · N = 0.0168 · 0 = 0\n",
          "  1 / R = 1 / 0: fails with \"Floating point division by zero.\"\n"},
         "Floating point division by zero."},
        {"density with a comma", {"compute", "--density", "2,5"},
         {"  Lightning Density    \"2,5\"\n", "  Risk                 \"\"  clWindowText\n", "Breakdown\nError: "},
         "'2,5' is not a valid floating point value."},
        {"a control character is shown escaped", {"compute", "--height", "5\x1b[2J"},
         {"  Height               \"5\\x1b[2J\"\n"}, "'5\\x1b[2J' is not a valid floating point value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::Outcome outcome = RunInProcess(c.arguments);
        EXPECT_EQ(outcome.code, 1);
        // Compares the complete error text, so a second message or a missing line end fails too.
        EXPECT_EQ(outcome.err, std::string("lightning-risk-cli: ") + c.error + "\n");
        for (const char* line : c.lines)
            EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "in\n" << outcome.out;
        EXPECT_EQ(outcome.out.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
        EXPECT_EQ(outcome.err.find('\x1b'), std::string::npos) << "nor its error line";
    }
}

TEST(Compute, json_is_valid_whatever_bytes_the_inputs_hold)
{
    // The byte FF can't occur in UTF-8 and comes back as U+FFFD, while the control byte and the
    // quote must survive escaping and parsing unchanged. The height fails to read, yet the output
    // is still a complete document holding the inputs, the error and the one step done.
    const test::Outcome outcome = RunInProcess({"compute", "--json", "--height", "5\xFF\x01\"", "--occupancy", "2"});
    EXPECT_EQ(outcome.code, 1);
    const test::Json json = test::ParseJson(outcome.out);
    EXPECT_EQ(json["inputs"]["height"].string(), "5\uFFFD\x01\"");
    EXPECT_EQ(json["inputs"]["occupancy"]["index"].number(), 2);
    EXPECT_EQ(json["inputs"]["occupancy"]["text"].string(), "Factories, Workshops and Laboratories");
    EXPECT_EQ(json["error"].string(), "'5\uFFFD\x01\"' is not a valid floating point value.");
    EXPECT_TRUE(json["breakdown"].array().size() == 1) << "Ng, and then the height fails to read";
}

} // namespace
} // namespace lightning::cli
