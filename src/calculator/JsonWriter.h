#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lightning {

// How a text's control characters are spelled, where JSON allows two ways.
// Quotes, backslashes, line breaks and tabs are escaped the same way by
// both; bytes of valid UTF-8 are kept as they are.
enum class JsonEscapes {
    // Every control character but "\n", "\r" and "\t" as "\u00XX", DEL too:
    // "\b" gives "\u0008", DEL "\u007f". What `compute --json` prints.
    Unicode,
    // "\b" and "\f" by their letters and DEL as it is, as JSON libraries
    // commonly write them: "\b" gives "\\b". What the assessment file holds.
    Letters,
};

// Appends `text` as a JSON string. Quotes, backslashes and control
// characters are escaped ("\n", "\u001b"); bytes that are no valid UTF-8
// become U+FFFD, so that the output is always valid JSON:
// "a\"b" gives "\"a\\\"b\"", "\xFF" gives "\"\uFFFD\"" (as UTF-8).
// Returns false when it replaced such bytes.
bool AppendJsonString(std::string& out, std::string_view text, JsonEscapes escapes = JsonEscapes::Unicode);

// Writes one JSON value with two-blank indentation, keys in the order given,
// and a line break after the last bracket.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out, JsonEscapes escapes = JsonEscapes::Unicode)
        : out_(out), escapes_(escapes)
    {
    }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }
    void key(std::string_view name);
    void string(std::string_view text);
    void boolean(bool value);
    void null();
    void integer(long long value);

    // A key with its value, for the common case.
    void member(std::string_view name, std::string_view text)
    {
        key(name);
        string(text);
    }

    // Whether every text and key written so far was UTF-8: false once one
    // held bytes that were written as U+FFFD.
    bool allUtf8() const { return allUtf8_; }

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newline();
    void append(std::string_view text);

    std::string& out_;
    JsonEscapes escapes_;
    std::vector<bool> hasItems_; // per open bracket
    bool afterKey_ = false;
    bool allUtf8_ = true;
};

} // namespace lightning
