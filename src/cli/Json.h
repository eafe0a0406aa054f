#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lightning::cli {

// Appends `text` as a JSON string. Quotes, backslashes and control
// characters are escaped ("\n", "\u001b"); bytes that are no valid UTF-8
// become U+FFFD, so that the output is always valid JSON:
// "a\"b" gives "\"a\\\"b\"", "\xFF" gives "\"\uFFFD\"" (as UTF-8).
void AppendJsonString(std::string& out, std::string_view text);

// Writes one JSON value with two-blank indentation, keys in the order given.
class JsonWriter {
public:
    explicit JsonWriter(std::string& out) : out_(out) {}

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

private:
    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newline();

    std::string& out_;
    std::vector<bool> hasItems_; // per open bracket
    bool afterKey_ = false;
};

} // namespace lightning::cli
