#include "numtext/RegionalMarks.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

namespace lightning {
namespace {

TEST(MarkFromSymbol, takes_one_character_gives_no_mark_for_empty_and_falls_back_otherwise)
{
    const struct {
        const char* symbol; // nullptr: the query failed
        const char* fallback;
        const char* mark;
    } cases[] = {
        {",", ".", ","},
        {".", ",", "."},
        {"\u202F", ",", "\u202F"}, // one character of three bytes
        {"\u066B", ".", "\u066B"}, // Arabic decimal separator
        {"", ",", ""},
        {",,", ".", "."},
        {"ab", ",", ","},
        {"\u202F\u202F", ",", ","},
        {"\xE2\x80", ".", "."}, // a broken sequence is no character
        {nullptr, ".", "."},
        {nullptr, ",", ","},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.symbol ? c.symbol : "(failed query)");
        EXPECT_EQ(MarkFromSymbol(c.symbol, c.fallback), c.mark);
    }
}

TEST(RegionalMarksOfLocale, reads_the_locales_numeric_symbols)
{
    const struct {
        const char* locale;
        RegionalMarks marks;
    } cases[] = {
        {"C", {".", ""}},
        {"de_DE.UTF-8", {",", "."}},
        {"pt_BR.UTF-8", {",", "."}},
        {"en_US.UTF-8", {".", ","}},
        {"fr_FR.UTF-8", {",", "\u202F"}},
        {"xx_NOWHERE.UTF-8", {".", ","}}, // a failed query gives the fallbacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalMarks marks = RegionalMarksOfLocale(c.locale);
        EXPECT_EQ(marks.decimal, c.marks.decimal);
        EXPECT_EQ(marks.group, c.marks.group);
    }
}

TEST(LoadRegionalMarks, follows_the_environments_locale_and_leaves_the_process_locale_alone)
{
    const RegionalMarks saved = CurrentRegionalMarks();
    const char* oldAll = getenv("LC_ALL");
    const std::string restore = oldAll ? oldAll : "";

    setenv("LC_ALL", "de_DE.UTF-8", 1);
    LoadRegionalMarks();
    EXPECT_EQ(DecimalMark(), ",");
    EXPECT_EQ(GroupMark(), ".");

    setenv("LC_ALL", "en_US.UTF-8", 1);
    LoadRegionalMarks();
    EXPECT_EQ(DecimalMark(), ".");
    EXPECT_EQ(GroupMark(), ",");

    // The C library's own formatting is not switched over.
    char buffer[16];
    snprintf(buffer, sizeof buffer, "%.1f", 2.5);
    EXPECT_STREQ(buffer, "2.5");

    if (oldAll)
        setenv("LC_ALL", restore.c_str(), 1);
    else
        unsetenv("LC_ALL");
    SetRegionalMarks(saved);
}

} // namespace
} // namespace lightning
