/*
 * Builds indented JSON text straight into a string the caller owns. Every value and key first
 * passes beforeValue, which uses a stack with one flag per open bracket to decide on a comma, a
 * line break and indentation. Texts and keys go through AppendJsonString, whose result feeds
 * allUtf8. Calls must nest properly: each open bracket is closed once, and inside an object a key
 * comes before its value.
 */
#include "calculator/JsonWriter.h"

#include "calculator/Utf8.h"

namespace lightning {

bool AppendJsonString(std::string& out, std::string_view text, JsonEscapes escapes)
{
    static constexpr char Hex[] = "0123456789abcdef";
    const bool letters = escapes == JsonEscapes::Letters;
    bool allUtf8 = true;
    out += '"';
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        const std::size_t length = ValidUtf8Length(text);
        // Only one byte is skipped, so reading resumes at the very next byte and each invalid byte
        // gets a replacement of its own.
        if (length == 0) {
            out += "\uFFFD";
            allUtf8 = false;
            text.remove_prefix(1);
            continue;
        }
        if (length > 1) {
            out.append(text.substr(0, length));
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (letters && c == '\b') {
            out += "\\b";
        } else if (letters && c == '\f') {
            out += "\\f";
        } else if (c < 0x20 || (c == 0x7F && !letters)) {
            out += "\\u00";
            out += Hex[c >> 4];
            out += Hex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
        text.remove_prefix(length);
    }
    out += '"';
    return allUtf8;
}

void JsonWriter::append(std::string_view text)
{
    if (!AppendJsonString(out_, text, escapes_))
        allUtf8_ = false;
}

void JsonWriter::newline()
{
    out_ += '\n';
    // Two blanks per open bracket: inside two brackets a line starts with four.
    out_.append(hasItems_.size() * 2, ' ');
}

// A value right after its key stays on the key's line, and the key has already written the comma.
// Otherwise a comma goes before all but the first item of the bracket, and at the top level
// nothing is written.
void JsonWriter::beforeValue()
{
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!hasItems_.empty()) {
        if (hasItems_.back())
            out_ += ',';
        hasItems_.back() = true;
        newline();
    }
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    hasItems_.push_back(false);
}

void JsonWriter::close(char bracket)
{
    const bool hadItems = hasItems_.back();
    // Popped before the line break, so that the closing bracket is indented like the line that
    // opened it. Without items there is no break, which gives "{}". The stack must not be empty
    // here.
    hasItems_.pop_back();
    if (hadItems)
        newline();
    out_ += bracket;
    if (hasItems_.empty())
        out_ += '\n';
}

void JsonWriter::key(std::string_view name)
{
    beforeValue();
    append(name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::string(std::string_view text)
{
    beforeValue();
    append(text);
}

void JsonWriter::boolean(bool value)
{
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::null()
{
    beforeValue();
    out_ += "null";
}

void JsonWriter::integer(long long value)
{
    beforeValue();
    out_ += std::to_string(value);
}

} // namespace lightning
