/*
 * Checks how a file's path is turned into text for the screen. VisiblePath swaps characters that
 * would steer the display for readable marks, ShortenedPath does the same and then cuts the result
 * to a number of columns, and RecentMenuText puts a shortcut number in front and doubles
 * ampersands. The expected texts are written out in tables, so a change in any of these rules
 * shows up as a changed row. For very long paths, where no text is written out, the tests check
 * the bound, the ending and the ellipsis instead.
 */
#include "calculator/ShownPath.h"

#include <gtest/gtest.h>

#include <string>

#include "calculator/Utf8.h"

namespace lightning {
namespace {

std::string Repeat(const std::string& piece, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// The pieces one after another, appended: GCC 12 at -O2 warns, wrongly,
// of an overlapping copy in a short literal added to a string.
template <typename... Pieces>
std::string Cat(const Pieces&... pieces)
{
    std::string text;
    (text.append(pieces), ...);
    return text;
}

// Characters, as the tests' names hold only one-column letters.
std::size_t Characters(std::string_view text)
{
    std::size_t count = 0;
    while (!text.empty()) {
        const std::size_t length = ValidUtf8Length(text);
        // A length of 0 means that no valid character starts here. Stepping over one byte then
        // keeps the loop moving to its end and counts that byte as one character.
        text.remove_prefix(length == 0 ? 1 : length);
        ++count;
    }
    return count;
}

TEST(ShownPath, shows_every_character_that_would_act_as_a_visible_mark)
{
    const struct Case {
        const char* name;
        std::string path;
        // A valid character that would act comes out as its code point in ‹U+XXXX›, with at least
        // four hex digits, so a tab is ‹U+0009›. Bytes that are not UTF-8 have no code point to
        // show and become U+FFFD, one for each byte: the cut sequence E2 80 gives two.
        std::string shown;
    } cases[] = {
        {"a plain name", "/home/me/sites/warehouse.lrisk", "/home/me/sites/warehouse.lrisk"},
        {"letters beyond ASCII", "/srv/São Paulo/東京/Ωmega שלום 👍.lrisk", "/srv/São Paulo/東京/Ωmega שלום 👍.lrisk"},
        {"a Windows name", "C:\\Users\\me\\R&D.lrisk", "C:\\Users\\me\\R&D.lrisk"},
        {"right-to-left override", "/tmp/RTL\u202Eksirl.lrisk", "/tmp/RTL‹U+202E›ksirl.lrisk"},
        {"left-to-right embedding", "/a\u202Ab", "/a‹U+202A›b"},
        {"right-to-left embedding", "/a\u202Bb", "/a‹U+202B›b"},
        {"pop directional formatting", "/a\u202Cb", "/a‹U+202C›b"},
        {"left-to-right override", "/a\u202Db", "/a‹U+202D›b"},
        {"left-to-right isolate", "/a\u2066b", "/a‹U+2066›b"},
        {"right-to-left isolate", "/a\u2067b", "/a‹U+2067›b"},
        {"first strong isolate", "/a\u2068b", "/a‹U+2068›b"},
        {"pop directional isolate", "/a\u2069b", "/a‹U+2069›b"},
        {"left-to-right mark", "/a\u200Eb", "/a‹U+200E›b"},
        {"right-to-left mark", "/a\u200Fb", "/a‹U+200F›b"},
        {"Arabic letter mark", "/a\u061Cb", "/a‹U+061C›b"},
        {"zero width space", "/a\u200Bb", "/a‹U+200B›b"},
        {"zero width no-break space", "/\uFEFFa", "/‹U+FEFF›a"},
        {"line separator", "/a\u2028b", "/a‹U+2028›b"},
        {"a tag character", "/a\U000E0041b", "/a‹U+E0041›b"},
        {"a tab, which a Windows menu takes for its keys", "/a\tb", "/a‹U+0009›b"},
        {"a line break", "/a\nb", "/a‹U+000A›b"},
        {"escape", "/a\x1b[31mb", "/a‹U+001B›[31mb"},
        {"delete", "/a\x7F", "/a‹U+007F›"},
        {"a C1 control", "/a\u0085b", "/a‹U+0085›b"},
        {"a noncharacter", "/a\uFFFEb", "/a‹U+FFFE›b"},
        {"a byte that is no UTF-8", "/lat\xE9.lrisk", "/lat\uFFFD.lrisk"},
        {"a cut sequence at the end", "/a\xE2\x80", "/a\uFFFD\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VisiblePath(c.path), c.shown);
        // Short enough, the menu's text is the same.
        EXPECT_EQ(ShortenedPath(c.path, RecentItemColumns), c.shown);
    }
}

TEST(ShownPath, cuts_a_long_name_in_its_folders_and_keeps_the_files_name)
{
    const struct Case {
        const char* name;
        std::string path;
        // The room is in screen columns, not bytes or characters. A mark such as ‹U+202E› takes 8,
        // so in a room of 20 two of them and the ellipsis make 17 and a third would not fit. A
        // wide letter takes 2: the last row comes to 6 + 4 + 1 + 12 + 6 = 29 of 30, as one more
        // such letter would need 31.
        std::size_t columns;
        std::string shown;
    } cases[] = {
        {"short enough", "/home/me/warehouse.lrisk", 40, "/home/me/warehouse.lrisk"},
        {"exactly the room", "/home/me/warehouse.lrisk", 24, "/home/me/warehouse.lrisk"},
        {"one over", "/home/me/warehouse.lrisk", 23, "/…/me/warehouse.lrisk"},
        {"a long folder in the middle", Cat("/home/me/", Repeat("a", 100), "/roofs/warehouse.lrisk"), 40,
         "/home/me/…/roofs/warehouse.lrisk"},
        {"many folders, the last ones kept", Cat("/home/me/", Repeat("f/", 40), "warehouse.lrisk"), 40,
         "/home/me/…/f/f/f/f/f/f/f/warehouse.lrisk"},
        {"a Windows name", Cat("C:\\Users\\me\\", Repeat("deep\\", 30), "x.lrisk"), 40,
         "C:\\Users\\…\\deep\\deep\\deep\\deep\\x.lrisk"},
        {"a first folder longer than half", Cat("/", Repeat("b", 40), "/c/d.lrisk"), 20, "/…/c/d.lrisk"},
        {"a name too long for its folders to show", Cat("/a/", Repeat("n", 100), ".lrisk"), 30,
         "/a/nnnnnnn…nnnnnnnnnnnnn.lrisk"},
        {"no folders at all", Repeat("x", 100), 10, "xxx…xxxxxx"},
        {"marks are never cut in half", Repeat("\u202E", 10), 20, "‹U+202E›…‹U+202E›"},
        {"marks take their columns", Cat("/tmp/", Repeat("\u202E", 20), "/x.lrisk"), 30, "/tmp/…/x.lrisk"},
        {"wide letters take two columns", Cat("/東京/", Repeat("大", 50), ".lrisk"), 30,
         "/東京/大大…大大大大大大.lrisk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShortenedPath(c.path, c.columns), c.shown);
    }
}

// Names as long as a system or a hostile settings file gives them: the
// menu's text stays in its bound and ends with the file's name.
TEST(ShownPath, keeps_the_menus_bound_for_any_length)
{
    for (const std::size_t length : {61u, 100u, 255u, 5000u, 32000u}) {
        SCOPED_TRACE(length);
        // The file's name has to survive both one huge folder and a long run of tiny ones behind
        // it. At length 61 the path has 1 + 61 + 1 + 20 + 15 = 98 characters. The ellipsis
        // expected below relies on even this shortest path being longer than RecentItemColumns.
        const std::string folders = Cat("/", Repeat("d", length), "/", Repeat("e/", length / 6));
        const std::string path = Cat(folders, "warehouse.lrisk");
        const std::string shown = ShortenedPath(path, RecentItemColumns);
        EXPECT_LE(Characters(shown), RecentItemColumns) << shown;
        EXPECT_TRUE(shown.ends_with("/warehouse.lrisk")) << shown;
        EXPECT_NE(shown.find("\u2026"), std::string::npos) << shown;
        // With no separator in it, this path is all file name, so the cut has to fall among the
        // marks. Spelled out, each override takes 8 columns, so 61 of them would need 488.
        const std::string overridden = ShortenedPath(Repeat("\u202E", length), RecentItemColumns);
        EXPECT_EQ(overridden.find("\u202E"), std::string::npos);
        EXPECT_LE(Characters(overridden), RecentItemColumns);
    }
}

TEST(ShownPath, the_menu_item_numbers_its_name_and_shows_its_ampersands)
{
    // The index counts from 0 and the number shown from 1. A lone ampersand in a menu text marks
    // the shortcut letter, so those belonging to the path are doubled, and two in a row become
    // four.
    EXPECT_EQ(RecentMenuText(0, "/home/me/R&D.lrisk"), "&1 /home/me/R&&D.lrisk");
    EXPECT_EQ(RecentMenuText(7, "C:\\a&&b.lrisk"), "&8 C:\\a&&&&b.lrisk");
    EXPECT_EQ(RecentMenuText(1, "/tmp/RTL\u202Eksirl.lrisk"), "&2 /tmp/RTL‹U+202E›ksirl.lrisk");
    // The number and the doubled ampersand must also hold for a path that gets cut: the folder of
    // 5000 letters gives way to the ellipsis whole.
    const std::string path = Cat("/home/me/", Repeat("a", 5000), "/R&D.lrisk");
    EXPECT_EQ(RecentMenuText(2, path), "&3 /home/me/…/R&&D.lrisk");
}

} // namespace
} // namespace lightning
