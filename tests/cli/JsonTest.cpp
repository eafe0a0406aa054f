/*
 * Compares the text that the JSON writer appends to a string with the exact bytes expected, then
 * feeds it to test::ParseJson, so that layout and validity are checked apart. One test calls
 * AppendJsonString alone on a table of awkward texts. The other builds a single nested document
 * with JsonWriter.
 */
#include "cli/Json.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace lightning::cli {
namespace {

TEST(JsonString, escapes_what_json_needs_and_keeps_utf8)
{
    // Bytes that form no valid UTF-8 turn into one U+FFFD each, not one for the whole run: C0 AF
    // gives two and ED A0 80 gives three.
    const struct Case {
        const char* name;
        // A std::string and not a pointer, since the NUL case needs its length of 3 to keep what
        // follows the NUL.
        std::string text;
        const char* json;
    } cases[] = {
        {"plain", "0.000300 ", "\"0.000300 \""},
        {"quote and backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line breaks and tab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        {"escape character", "\x1b[2J", "\"\\u001b[2J\""},
        {"NUL", std::string("a\0b", 3), "\"a\\u0000b\""},
        {"DEL", "\x7f", "\"\\u007f\""},
        {"UTF-8 kept", "Ocupação \u202F π", "\"Ocupação \u202F π\""},
        {"stray byte", "a\xFF" "b", "\"a\uFFFDb\""},
        {"cut sequence", "\xC3", "\"\uFFFD\""},
        {"overlong slash", "\xC0\xAF", "\"\uFFFD\uFFFD\""},
        {"surrogate", "\xED\xA0\x80", "\"\uFFFD\uFFFD\uFFFD\""},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\"\uFFFD\uFFFD\uFFFD\uFFFD\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
        EXPECT_NO_THROW(test::ParseJson(out));
    }
}

TEST(JsonWriter, writes_nested_values_with_two_blank_indents)
{
    std::string out;
    JsonWriter json(out);
    json.beginObject();
    json.member("a", "x");
    json.key("list");
    json.beginArray();
    json.integer(1);
    json.boolean(false);
    json.null();
    json.beginObject();
    json.endObject();
    json.endArray();
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.endObject();
    // Empty containers close on the line that opens them, and the outermost endObject adds the
    // final line break.
    EXPECT_EQ(out, "{\n"
                   "  \"a\": \"x\",\n"
                   "  \"list\": [\n"
                   "    1,\n"
                   "    false,\n"
                   "    null,\n"
                   "    {}\n"
                   "  ],\n"
                   "  \"empty\": []\n"
                   "}\n");
    EXPECT_NO_THROW(test::ParseJson(out));
}

} // namespace
} // namespace lightning::cli
