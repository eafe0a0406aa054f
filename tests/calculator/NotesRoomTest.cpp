#include "calculator/NotesRoom.h"

#include <gtest/gtest.h>

#include <string>

#include "calculator/Assessment.h"

namespace lightning {
namespace {

constexpr auto Qt = NotesLineBreaks::CrLfAndSeparators;
constexpr auto Edit = NotesLineBreaks::CrLf;

// A high surrogate with nothing after it to pair with.
const std::u16string LoneHigh(1, static_cast<char16_t>(0xD800));

// What is put in, the room, and what is kept of it: the units cut to and the
// bytes the whole text takes in the file.
TEST(NotesRoom, CutsAtACharacterThatIsWholeInTheFile)
{
    struct Case {
        const char* what;
        std::u16string text;
        std::size_t room;
        NotesLineBreaks breaks;
        std::size_t kept;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"ASCII, cut between letters", u"abcdef", 3, Edit, 3, 6},
        {"a 2-byte letter that does not fit", u"a\u00E9", 2, Edit, 1, 3},
        {"a 2-byte letter that just fits", u"a\u00E9b", 3, Edit, 2, 4},
        {"a 3-byte letter that does not fit", u"a\u20AC", 3, Qt, 1, 4},
        {"a 3-byte letter that just fits", u"a\u20ACb", 4, Qt, 2, 5},
        {"a 4-byte letter that does not fit, its pair kept whole", u"ab\U0001F600", 5, Edit, 2, 6},
        {"a 4-byte letter that just fits, both halves", u"ab\U0001F600c", 6, Edit, 4, 7},
        {"a lone surrogate, written as U+FFFD", LoneHigh + u"a", 3, Edit, 1, 4},
        {"CR LF one byte, never split", u"a\r\nb", 2, Edit, 3, 3},
        {"CR LF cut before its CR", u"ab\r\nc", 2, Qt, 2, 4},
        {"a lone CR and a lone LF a byte each", u"\r\n\n\ra", 3, Edit, 4, 4},
        {"Qt's paragraph and line separators, a byte each", u"a\u2029b\u2028c", 4, Qt, 4, 5},
        {"a Windows edit's separators, letters of 3 bytes", u"a\u2029b\u2028c", 3, Edit, 1, 9},
        {"room 0 takes nothing", u"abc", 0, Edit, 0, 3},
        {"room 0 takes no line break either", u"\r\n", 0, Qt, 0, 1},
        {"text that fits is kept whole", u"h\u00E9\u20AC\U0001F600\r\n", 100, Qt, 7, 11},
        {"text that fits to the byte", u"h\u00E9\u20AC\U0001F600\r\n", 11, Edit, 7, 11},
        {"nothing put in", u"", 5, Edit, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(NotesCutToFit(c.text, c.room, c.breaks), c.kept);
        EXPECT_EQ(NotesFileBytes(c.text, c.breaks), c.bytes);
    }
}

// The room left is what the file holds less what the notes keep outside the
// selection, which what comes in replaces.
TEST(NotesRoom, CountsTheSelectionAsGone)
{
    const std::u16string full(MaxAssessmentTextBytes - 2, u'x');
    const std::u16string notes = full + u"\r\n\u2029";
    EXPECT_EQ(NotesRoom(u"", u"", Edit), MaxAssessmentTextBytes);
    EXPECT_EQ(NotesRoom(notes, u"", Qt), 0u);
    EXPECT_EQ(NotesRoom(notes, u"", Edit), 0u) << "over the most, not below nothing";
    EXPECT_EQ(NotesRoom(notes, u"\r\n\u2029", Qt), 2u);
    EXPECT_EQ(NotesRoom(notes, std::u16string_view(notes).substr(0, 10), Qt), 10u);
}

} // namespace
} // namespace lightning
