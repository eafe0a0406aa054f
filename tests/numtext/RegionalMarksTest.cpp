#include "numtext/RegionalMarks.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#ifndef _WIN32
#include "MadeLocales.h"
#endif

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
        const char* otherGroup = nullptr; // a group mark as good as marks.group
    } cases[] = {
        {"C", {".", ""}},
        {"de_DE.UTF-8", {",", "."}},
        {"pt_BR.UTF-8", {",", "."}},
        {"en_US.UTF-8", {".", ","}},
#ifdef _WIN32
        // The system's own data: a no-break space, U+00A0 in Wine and older
        // releases of Windows, the narrow one in newer releases.
        {"fr_FR.UTF-8", {",", "\u00A0"}, "\u202F"},
#else
        {"fr_FR.UTF-8", {",", "\u202F"}},
#endif
        {"xx_NOWHERE.UTF-8", {".", ","}}, // a failed query gives the fallbacks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const RegionalMarks marks = RegionalMarksOfLocale(c.locale);
        EXPECT_EQ(marks.decimal, c.marks.decimal);
        if (c.otherGroup != nullptr && marks.group == c.otherGroup)
            continue;
        EXPECT_EQ(marks.group, c.marks.group);
    }
}

TEST(MarkProblem, refuses_marks_that_read_as_part_of_a_number_or_cannot_be_seen)
{
    const struct {
        const char* mark;
        MarkRole role;
        const char* problem;
    } cases[] = {
        {",", MarkRole::Decimal, ""},
        {".", MarkRole::Group, ""},
        {"", MarkRole::Decimal, ""}, // no mark at all
        {"\u066B", MarkRole::Decimal, ""},
        {"?", MarkRole::Decimal, ""},
        {" ", MarkRole::Group, ""},       // "70 649"
        {"\u202F", MarkRole::Group, ""},  // fr_FR's
        {"\u00A0", MarkRole::Group, ""},
        {"0", MarkRole::Decimal, "is a digit"},
        {"1", MarkRole::Decimal, "is a digit"},
        {"9", MarkRole::Group, "is a digit"},
        {"+", MarkRole::Decimal, "is a sign"},
        {"-", MarkRole::Group, "is a sign"},
        {"e", MarkRole::Decimal, "is the exponent letter"},
        {"E", MarkRole::Group, "is the exponent letter"},
        {" ", MarkRole::Decimal, "is a blank"},
        {"\u00A0", MarkRole::Decimal, "is a blank"},
        {"\u202F", MarkRole::Decimal, "is a blank"},
        {"\u3000", MarkRole::Decimal, "is a blank"},
        {"\t", MarkRole::Group, "is a control character"},
        {"\x1b", MarkRole::Decimal, "is a control character"},
        {"\x7f", MarkRole::Group, "is a control character"},
        {"\u009B", MarkRole::Group, "is a control character"},
        {std::string_view("\0", 1).data(), MarkRole::Decimal, ""}, // read as a C string: empty
        {",,", MarkRole::Decimal, "is not one character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.mark + (c.role == MarkRole::Decimal ? "\" as decimal" : "\" as group"));
        EXPECT_EQ(MarkProblem(c.mark, c.role), c.problem);
    }
}

// Both cases below change the environment the C library reads locales
// from (LOCPATH, LC_ALL) and make locales with localedef: POSIX only. On
// Windows the user's regional settings, not the environment, give the
// marks; tests/windows sets those in the registry and runs the program.
#ifndef _WIN32
TEST(RegionalMarksOfLocale, counts_marks_that_give_no_readable_numbers_as_a_failed_query)
{
    test::MadeLocales made;
    const struct {
        const char* name;
        char32_t decimal, group;
        RegionalMarks marks;
    } cases[] = {
        {"xx_DIGIT.UTF-8", U'1', U',', {".", ","}},
        {"xx_DIGITGROUP.UTF-8", U',', U'5', {".", ","}}, // the fallback "," would clash: both fall back
        {"xx_EXPONENT.UTF-8", U'e', U'\'', {".", "'"}},
        {"xx_BLANK.UTF-8", U' ', U'.', {".", ","}}, // the group mark "." now clashes
        {"xx_CONTROL.UTF-8", U'.', U'\x1b', {".", ","}},
        {"xx_SAME.UTF-8", U'.', U'.', {".", ","}},
        {"xx_SAMECOMMA.UTF-8", U',', U',', {".", ","}},
        {"xx_SPACEGROUP.UTF-8", U',', U' ', {",", " "}},
        {"xx_NOGROUP.UTF-8", U',', 0, {",", ""}},
    };
    for (const auto& c : cases)
        made.make(c.name, c.decimal, c.group);

    const char* oldPath = getenv("LOCPATH");
    const std::string restore = oldPath ? oldPath : "";
    setenv("LOCPATH", made.folder().c_str(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegionalMarks marks = RegionalMarksOfLocale(c.name);
        EXPECT_EQ(marks.decimal, c.marks.decimal);
        EXPECT_EQ(marks.group, c.marks.group);
    }
    if (oldPath)
        setenv("LOCPATH", restore.c_str(), 1);
    else
        unsetenv("LOCPATH");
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
#endif

} // namespace
} // namespace lightning
