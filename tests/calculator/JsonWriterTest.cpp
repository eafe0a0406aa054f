/*
 * Checks the JSON text the program writes, from one escaped string up to a nested document.
 * AppendJsonString appends a quoted text and returns whether it was valid UTF-8; JsonWriter
 * appends keys, values, commas and indents to the caller's string and remembers that answer for
 * the whole document. The nlohmann library judges the results, by accepting the text or by
 * comparing its own dump.
 */
#include "calculator/JsonWriter.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace lightning {
namespace {

TEST(JsonString, escapes_what_json_needs_and_keeps_utf8)
{
    // Bytes that are not UTF-8 become one U+FFFD each, so the three bytes of the surrogate give
    // three. The NUL case needs its explicit length 3, and "a\xFF" "b" is split because the hex
    // escape would otherwise take the b as a digit.
    const struct Case {
        const char* name;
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
        const bool allUtf8 = AppendJsonString(out, c.text);
        EXPECT_EQ(out, c.json);
        // Works because no case holds a genuine U+FFFD; such a text would be valid UTF-8 and break
        // this equality.
        EXPECT_EQ(allUtf8, out.find("\uFFFD") == std::string::npos);
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
    }
}

// The assessment file spells control characters as the JSON library does,
// so that a file is the same byte for byte whichever wrote it: each text
// is checked against the library's own dump of it.
TEST(JsonString, with_letters_escapes_as_the_json_library_does)
{
    // Each text must be valid UTF-8, since the library's dump() throws on any other by default.
    const std::string texts[] = {
        "plain", "a\"b\\c/d", "a\nb\rc\td", "\b\f", "\x1b[2J", std::string("a\0b", 3),
        "\x7f", "\x01\x1f", "\u00e9\u202F\U0001F600", "\u2028", "\xC2\x9B",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string out;
        EXPECT_TRUE(AppendJsonString(out, text, JsonEscapes::Letters));
        EXPECT_EQ(out, nlohmann::json(text).dump());
    }
}

TEST(JsonWriter, says_when_a_text_or_key_was_not_utf8)
{
    for (const bool inKey : {false, true}) {
        std::string out;
        JsonWriter json(out, JsonEscapes::Letters);
        json.beginObject();
        json.member("a", "\u00e9");
        // Asked before the bad byte is written, so the later false can come just from that byte.
        EXPECT_TRUE(json.allUtf8());
        if (inKey)
            json.member("b\xFF", "x");
        else
            json.member("b", "x\xFF");
        // A valid member after the bad one must not set the answer back to true.
        json.member("c", "y");
        json.endObject();
        EXPECT_FALSE(json.allUtf8()) << inKey;
        EXPECT_TRUE(nlohmann::json::accept(out)) << out;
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
    // An object or list without content closes on its own line as {} or [], with no break inside.
    json.beginObject();
    json.endObject();
    json.endArray();
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.endObject();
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
    EXPECT_TRUE(nlohmann::json::accept(out)) << out;
}

} // namespace
} // namespace lightning
