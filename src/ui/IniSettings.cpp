#include "ui/IniSettings.h"

#include <cstdint>

namespace lightning::ini {

namespace {

constexpr std::size_t None = std::string_view::npos;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool IsHexDigit(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

unsigned HexValue(char32_t c)
{
    return c <= '9' ? unsigned(c - '0') : (c | 0x20) - 'a' + 10;
}

// One line of the file: from its first character that is no blank to its
// end, which is a line end or a ';' outside quotes. A line end inside
// quotes or after a backslash belongs to the line.
struct Line {
    std::size_t start = 0;
    std::size_t end = 0;
    std::size_t equals = None; // the first '=' outside quotes
};

// The line at or after `pos`, comments passed over; `pos` moves past it.
bool NextLine(std::string_view text, std::size_t& pos, Line& line)
{
    for (;;) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        if (pos >= text.size())
            return false;
        if (text[pos] != ';')
            break;
        // A comment runs to the end of its line, whatever it holds.
        while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r')
            ++pos;
    }
    line = Line{pos, pos, None};
    bool quoted = false;
    std::size_t i = pos;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '\\') {
            ++i;
            if (i < text.size()) {
                const char escaped = text[i++];
                if (i < text.size() &&
                    ((escaped == '\n' && text[i] == '\r') || (escaped == '\r' && text[i] == '\n')))
                    ++i;
            }
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (c == '=' && !quoted && line.equals == None)
            line.equals = i;
        else if ((c == '\n' || c == '\r' || c == ';') && !quoted)
            break;
        ++i;
    }
    line.end = i;
    pos = i;
    return true;
}

bool IsSection(std::string_view text, const Line& line)
{
    return text[line.start] == '[';
}

// Whether a section line opens the group of no group: "[General]" in any
// case.
bool IsGeneralSection(std::string_view text, const Line& line)
{
    std::string_view name = text.substr(line.start + 1, line.end - line.start - 1);
    if (const std::size_t close = name.find(']'); close != None)
        name = name.substr(0, close);
    name = Trimmed(name);
    if (name.size() != 7)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if ((name[i] | 0x20) != "general"[i])
            return false;
    }
    return true;
}

bool HasKey(std::string_view text, const Line& line, std::string_view key)
{
    return line.equals != None && Trimmed(text.substr(line.start, line.equals - line.start)) == key;
}

// Where the lines start: after a byte order mark, which QSettings passes over.
std::size_t FirstLine(std::string_view file)
{
    return file.starts_with(ByteOrderMark) ? ByteOrderMark.size() : 0;
}

// The lines with `key` in no group, and the first "[General]" line.
struct KeyLines {
    std::vector<Line> matches;
    std::optional<Line> general;
};

KeyLines FindKey(std::string_view file, std::string_view key)
{
    KeyLines found;
    bool inGeneral = true;
    std::size_t pos = FirstLine(file);
    Line line;
    while (NextLine(file, pos, line)) {
        if (IsSection(file, line)) {
            inGeneral = IsGeneralSection(file, line);
            if (inGeneral && !found.general)
                found.general = line;
        } else if (inGeneral && HasKey(file, line, key)) {
            found.matches.push_back(line);
        }
    }
    return found;
}

// Appends `bytes`, UTF-8 as the file holds text, as characters; what is no
// UTF-8 becomes U+FFFD, a character no byte array holds.
void AppendUtf8(std::u32string& out, std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            out += char32_t(lead);
            ++i;
            continue;
        }
        const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        char32_t c = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            valid = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (valid && ((length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
                      (length == 4 && (c < 0x10000 || c > 0x10FFFF))))
            valid = false;
        out += valid ? c : char32_t(0xFFFD);
        i += valid ? length : 1;
    }
}

void ChopBlanks(std::u32string& item, std::size_t limit)
{
    while (item.size() > limit && (item.back() == U' ' || item.back() == U'\t'))
        item.pop_back();
}

// Each item of a value in turn, unescaped as QSettings reads it, with
// whether the value is a list (a comma outside quotes came after the first
// item); stops when `each` returns false. One item at a time: a value of a
// million commas is never a million items at once.
void ForEachItem(std::string_view value, const std::function<bool(const std::u32string&, bool)>& each)
{
    static constexpr std::pair<char, char> Named[] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'},  {'n', '\n'},
                                                       {'r', '\r'}, {'t', '\t'}, {'v', '\v'},  {'"', '"'},
                                                       {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    const auto skipBlanks = [&](std::size_t& i) {
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
    };
    bool list = false;
    std::size_t i = 0;
    std::u32string item;
    for (;;) {
        item.clear();
        skipBlanks(i);
        bool inQuotes = false, quoted = false, chop = true, more = false;
        std::size_t chopLimit = 0;
        while (i < value.size()) {
            const char c = value[i];
            if (c == '\\') {
                ++i;
                if (i >= value.size()) {
                    chop = false;
                    break;
                }
                const char e = value[i++];
                bool named = false;
                for (const auto& [letter, meaning] : Named) {
                    if (e == letter) {
                        item += char32_t(static_cast<unsigned char>(meaning));
                        named = true;
                        break;
                    }
                }
                if (!named && e == 'x' && i < value.size() && IsHexDigit(static_cast<unsigned char>(value[i]))) {
                    // As many digits as follow, kept to 16 bits.
                    std::uint32_t code = 0;
                    while (i < value.size() && IsHexDigit(static_cast<unsigned char>(value[i])))
                        code = ((code << 4) | HexValue(static_cast<unsigned char>(value[i++]))) & 0xFFFF;
                    item += char32_t(code);
                } else if (!named && e >= '0' && e <= '7') {
                    std::uint32_t code = std::uint32_t(e - '0');
                    while (i < value.size() && value[i] >= '0' && value[i] <= '7')
                        code = ((code << 3) | std::uint32_t(value[i++] - '0')) & 0xFFFF;
                    item += char32_t(code);
                } else if (!named && (e == '\n' || e == '\r')) {
                    // A line continued: the line end is no part of the value.
                    if (i < value.size() && (value[i] == '\n' || value[i] == '\r') && value[i] != e)
                        ++i;
                } else if (!named && e == 'x' && i >= value.size()) {
                    chop = false;
                    break;
                }
                // Any other escape stands for nothing.
                chopLimit = item.size();
                continue;
            }
            if (c == '"') {
                ++i;
                quoted = true;
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    skipBlanks(i);
                    chopLimit = item.size();
                }
                continue;
            }
            if (c == ',' && !inQuotes) {
                ++i;
                list = true;
                more = true;
                break;
            }
            std::size_t j = i + 1;
            while (j < value.size() && value[j] != '\\' && value[j] != '"' && value[j] != ',')
                ++j;
            AppendUtf8(item, value.substr(i, j - i));
            i = j;
        }
        if (chop && !quoted)
            ChopBlanks(item, chopLimit);
        if (!each(item, list) || !more)
            return;
    }
}

// The bytes of `item` between `prefix` and a closing ')', or nothing when
// it is no such item or holds a character no byte has.
std::optional<std::string> Wrapped(const std::u32string& item, std::u32string_view prefix)
{
    if (item.size() < prefix.size() + 1 || !item.starts_with(prefix) || item.back() != U')')
        return std::nullopt;
    std::string bytes;
    for (std::size_t i = prefix.size(); i + 1 < item.size(); ++i) {
        if (item[i] > 0xFF)
            return std::nullopt;
        bytes += static_cast<char>(item[i]);
    }
    return bytes;
}

// A QDataStream as QSettings writes it (version Qt 4.0, big-endian).
class Stream {
public:
    explicit Stream(std::string_view bytes) : bytes_(bytes) {}

    bool number(std::uint32_t& value)
    {
        if (bytes_.size() < 4)
            return false;
        value = 0;
        for (int k = 0; k < 4; ++k)
            value = (value << 8) | static_cast<unsigned char>(bytes_[static_cast<std::size_t>(k)]);
        bytes_.remove_prefix(4);
        return true;
    }
    bool take(std::uint32_t length, std::string_view& taken)
    {
        if (length > bytes_.size())
            return false;
        taken = bytes_.substr(0, length);
        bytes_.remove_prefix(length);
        return true;
    }
    bool skip(std::uint32_t length)
    {
        std::string_view skipped;
        return take(length, skipped);
    }

private:
    std::string_view bytes_;
};

// QMetaType's numbers for what a stored list may hold.
enum : std::uint32_t {
    Bool = 1, Int = 2, UInt = 3, LongLong = 4, ULongLong = 5, Double = 6, VariantList = 9, String = 10,
    ByteArray = 12
};
constexpr std::uint32_t NullLength = 0xFFFFFFFF;

// The byte arrays of a streamed list of values, all or none: QSettings
// gives no list at all when any of it fails to read. The count it claims
// is only a bound on the loop, and every turn uses up four bytes at least,
// so nothing is sized by it.
void ForEachStreamedByteArray(std::string_view bytes, const std::function<bool(const std::string&)>& each)
{
    Stream stream(bytes);
    std::uint32_t type = 0, count = 0;
    if (!stream.number(type) || type != VariantList || !stream.number(count))
        return;
    std::vector<std::string_view> arrays;
    for (std::uint32_t n = 0; n < count; ++n) {
        if (!stream.number(type))
            return;
        std::uint32_t length = 0;
        switch (type) {
        case ByteArray: {
            if (!stream.number(length))
                return;
            std::string_view array;
            if (length != NullLength && !stream.take(length, array))
                return;
            arrays.push_back(array);
            break;
        }
        case String:
            if (!stream.number(length) || (length != NullLength && !stream.skip(length)))
                return;
            break;
        case Bool:
            if (!stream.skip(1))
                return;
            break;
        case Int:
        case UInt:
            if (!stream.skip(4))
                return;
            break;
        case LongLong:
        case ULongLong:
        case Double:
            if (!stream.skip(8))
                return;
            break;
        default:
            return; // a kind this list never holds: read as QSettings fails it
        }
    }
    for (const std::string_view array : arrays) {
        if (!each(std::string(array)))
            return;
    }
}

void PutNumber(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// `text` (bytes as Latin-1 characters) as QSettings writes a value, escapes
// and quotes alike, so that its own reader gives it back.
std::string Escaped(std::string_view text)
{
    const bool quote = text.find_first_of(",;=") != None || (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    std::string out = quote ? "\"" : "";
    // After \0 or \x.., a hex digit would be read as part of the escape.
    bool hexFollows = false;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char* named = nullptr;
        switch (c) {
        case '\a': named = "\\a"; break;
        case '\b': named = "\\b"; break;
        case '\f': named = "\\f"; break;
        case '\n': named = "\\n"; break;
        case '\r': named = "\\r"; break;
        case '\t': named = "\\t"; break;
        case '\v': named = "\\v"; break;
        case '"': named = "\\\""; break;
        case '\\': named = "\\\\"; break;
        default: break;
        }
        if (byte == 0) {
            out += "\\0";
            hexFollows = true;
        } else if (named != nullptr) {
            out += named;
            hexFollows = false;
        } else if (byte < 0x20 || byte >= 0x7F || (hexFollows && IsHexDigit(byte))) {
            static constexpr char Digits[] = "0123456789abcdef";
            out += "\\x";
            if (byte >= 0x10)
                out += Digits[byte >> 4];
            out += Digits[byte & 0xF];
            hexFollows = true;
        } else {
            out += c;
            hexFollows = false;
        }
    }
    if (quote)
        out += '"';
    return out;
}

} // namespace

std::optional<std::string_view> GeneralValue(std::string_view file, std::string_view key)
{
    const KeyLines found = FindKey(file, key);
    if (found.matches.empty())
        return std::nullopt;
    const Line& last = found.matches.back();
    return file.substr(last.equals + 1, last.end - last.equals - 1);
}

std::string WithGeneralValue(std::string_view file, std::string_view key, std::string_view value)
{
    const std::string line = std::string(key) + "=" + std::string(value);
    const KeyLines found = FindKey(file, key);
    std::string out(file);
    if (!found.matches.empty()) {
        // The last one is what is read: it gets the value, and the ones
        // before it, never read, go.
        for (std::size_t k = found.matches.size(); k-- > 0;) {
            const Line& match = found.matches[k];
            out.replace(match.start, match.end - match.start, k + 1 == found.matches.size() ? line : std::string());
        }
    } else if (found.general && found.general->end < file.size() &&
               (file[found.general->end] == '\n' || file[found.general->end] == '\r')) {
        // The line end the group's line has: a line end of the other kind
        // right after an escaped one would be taken as part of it.
        const std::size_t end = found.general->end;
        const std::string lineEnd =
            file[end] == '\r' && end + 1 < file.size() && file[end + 1] == '\n' ? "\r\n" : std::string(1, file[end]);
        out.insert(end, lineEnd + line);
    } else {
        // No [General] line that ends where a line may follow (one may run
        // on to the end inside an open quote): a group of its own first,
        // where a line always starts.
        out.insert(FirstLine(file), "[General]\n" + line + "\n");
    }
    return out;
}

void ForEachByteArray(std::string_view value, const std::function<bool(const std::string&)>& each)
{
    ForEachItem(value, [&](const std::u32string& item, bool list) {
        if (!list) {
            // A value of its own: a list only as a streamed one.
            if (const std::optional<std::string> bytes = Wrapped(item, U"@Variant("))
                ForEachStreamedByteArray(*bytes, each);
            return false;
        }
        if (const std::optional<std::string> bytes = Wrapped(item, U"@ByteArray("))
            return each(*bytes);
        return true;
    });
}

std::string ByteArrayList(const std::vector<std::string>& items)
{
    if (items.empty())
        return "@Invalid()";
    if (items.size() == 1) {
        std::string stream;
        PutNumber(stream, VariantList);
        PutNumber(stream, 1);
        PutNumber(stream, ByteArray);
        PutNumber(stream, static_cast<std::uint32_t>(items[0].size()));
        stream += items[0];
        return Escaped("@Variant(" + stream + ")");
    }
    std::string out;
    for (const std::string& item : items) {
        if (!out.empty())
            out += ", ";
        out += Escaped("@ByteArray(" + item + ")");
    }
    return out;
}

} // namespace lightning::ini
