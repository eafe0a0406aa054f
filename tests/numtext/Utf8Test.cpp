/*
 * Checks that Utf8CodePoint decodes a one-character string to its code point, for UTF-8 sequences
 * of one to four bytes and a lone non-UTF-8 byte.
 */
#include "numtext/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace lightning {
namespace {

TEST(Utf8CodePoint, ReadsOneCharacterOfEachLength)
{
    struct Case {
        std::string character;
        char32_t expected;
    };
    // Several rows sit on length limits: U+007F is the last one-byte character, U+07FF the last of
    // two, U+10000 the first of four.
    const Case cases[] = {
        {",", U','},
        {"\x7F", U'\x7F'},
        {"\xE9", U'\u00E9'}, // one byte of an 8-bit set, as Latin-1
        {"\u00E9", U'\u00E9'},
        {"\u07FF", U'\u07FF'},
        {"\u202F", U'\u202F'},
        {"\uFFFD", U'\uFFFD'},
        {"\U00010000", U'\U00010000'},
        {"\U0010FFFF", U'\U0010FFFF'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.character);
        EXPECT_EQ(Utf8CodePoint(c.character), c.expected);
    }
}

} // namespace
} // namespace lightning
