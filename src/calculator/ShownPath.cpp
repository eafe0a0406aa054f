#include "calculator/ShownPath.h"

#include <array>
#include <cstdint>
#include <vector>

#include "calculator/Utf8.h"
#include "numtext/Utf8.h"

namespace lightning {

namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// Characters that change how others show, or show as nothing at all: a
// name holding one could pass for another name, or turn the rest of the
// menu item round.
constexpr std::array Unshown = {
    Range{0x0000, 0x001F},   Range{0x007F, 0x009F},   // C0, DEL, C1
    Range{0x00AD, 0x00AD},                            // soft hyphen
    Range{0x034F, 0x034F},                            // combining grapheme joiner
    Range{0x0600, 0x0605},   Range{0x061C, 0x061C},   // Arabic marks, letter mark
    Range{0x06DD, 0x06DD},   Range{0x070F, 0x070F},   Range{0x0890, 0x0891}, Range{0x08E2, 0x08E2},
    Range{0x115F, 0x1160},                            // Hangul fillers
    Range{0x180B, 0x180F},                            // Mongolian selectors and separator
    Range{0x200B, 0x200F},                            // zero widths, LRM, RLM
    Range{0x2028, 0x202E},                            // separators, embeddings, overrides
    Range{0x2060, 0x206F},                            // joiners, invisible operators, isolates
    Range{0x3164, 0x3164},   Range{0xFFA0, 0xFFA0},   // Hangul fillers
    Range{0xFDD0, 0xFDEF},                            // noncharacters
    Range{0xFEFF, 0xFEFF},                            // zero width no-break space
    Range{0xFFF9, 0xFFFB},                            // interlinear annotation
    Range{0x110BD, 0x110BD}, Range{0x110CD, 0x110CD}, Range{0x13430, 0x1343F},
    Range{0x1BCA0, 0x1BCA3}, Range{0x1D173, 0x1D17A},
    Range{0xE0000, 0xE0FFF},                          // tags, variation selectors beyond
};

// East Asian wide and full-width letters, which take two columns.
constexpr std::array Wide = {
    Range{0x1100, 0x115E},   Range{0x2E80, 0x303E},   Range{0x3041, 0x33FF}, Range{0x3400, 0x4DBF},
    Range{0x4E00, 0x9FFF},   Range{0xA000, 0xA4CF},   Range{0xAC00, 0xD7A3}, Range{0xF900, 0xFAFF},
    Range{0xFE30, 0xFE4F},   Range{0xFF00, 0xFF60},   Range{0xFFE0, 0xFFE6}, Range{0x1F300, 0x1F64F},
    Range{0x1F900, 0x1F9FF}, Range{0x20000, 0x2FFFD}, Range{0x30000, 0x3FFFD},
};

template <std::size_t N>
bool In(const std::array<Range, N>& ranges, char32_t c)
{
    for (const Range& range : ranges) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

bool Unshowable(char32_t c)
{
    // The last two of every plane are noncharacters too.
    return In(Unshown, c) || (c & 0xFFFE) == 0xFFFE;
}

std::string Mark(char32_t c)
{
    constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (auto rest = static_cast<std::uint32_t>(c); rest != 0 || hex.size() < 4; rest >>= 4)
        hex.insert(hex.begin(), Digits[rest & 0xF]);
    std::string mark = "\u2039U+";
    mark.append(hex).append("\u203A");
    return mark;
}

// One character of the name as it shows, and how wide.
struct Unit {
    std::string shown;
    std::size_t columns;
    bool separator;
};

std::vector<Unit> Units(std::string_view path)
{
    std::vector<Unit> units;
    units.reserve(path.size());
    while (!path.empty()) {
        const std::size_t length = ValidUtf8Length(path);
        if (length == 0) {
            units.push_back({"\uFFFD", 1, false});
            path.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = path.substr(0, length);
        path.remove_prefix(length);
        const char32_t c = Utf8CodePoint(sequence);
        if (Unshowable(c)) {
            std::string mark = Mark(c);
            // The guillemets and the digits, one column each.
            const std::size_t columns = mark.size() - 4;
            units.push_back({std::move(mark), columns, false});
        } else {
            units.push_back({std::string(sequence), In(Wide, c) ? 2u : 1u, c == '/' || c == '\\'});
        }
    }
    return units;
}


std::string Joined(const std::vector<Unit>& units, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t i = from; i < to; ++i)
        text += units[i].shown;
    return text;
}

const std::string Ellipsis = "\u2026";

// The name's start and end around "…", the end given two thirds: it holds
// the file's name and its extension.
std::string CutInTheMiddle(const std::vector<Unit>& units, std::size_t columns)
{
    if (columns <= 1)
        return columns == 1 ? Ellipsis : std::string();
    const std::size_t room = columns - 1;
    std::size_t tail = units.size();
    std::size_t tailColumns = 0;
    while (tail > 0 && tailColumns + units[tail - 1].columns <= room * 2 / 3) {
        --tail;
        tailColumns += units[tail].columns;
    }
    std::size_t head = 0;
    std::size_t headColumns = 0;
    while (head < tail && headColumns + units[head].columns + tailColumns <= room) {
        headColumns += units[head].columns;
        ++head;
    }
    std::string shown = Joined(units, 0, head);
    shown.append(Ellipsis).append(Joined(units, tail, units.size()));
    return shown;
}

} // namespace

std::string VisiblePath(std::string_view path)
{
    const std::vector<Unit> units = Units(path);
    return Joined(units, 0, units.size());
}

std::string ShortenedPath(std::string_view path, std::size_t columns)
{
    const std::vector<Unit> units = Units(path);
    const std::size_t count = units.size();
    // The columns before each unit, so that any part's width is one
    // subtraction: a hostile name has thousands of folders.
    std::vector<std::size_t> upTo(count + 1, 0);
    for (std::size_t i = 0; i < count; ++i)
        upTo[i + 1] = upTo[i] + units[i].columns;
    const auto Columns = [&](std::size_t from, std::size_t to) { return upTo[to] - upTo[from]; };
    if (Columns(0, count) <= columns)
        return Joined(units, 0, count);

    // The separators, by their places; the file's name is after the last.
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < count; ++i) {
        if (units[i].separator)
            separators.push_back(i);
    }
    if (separators.empty())
        return CutInTheMiddle(units, columns);
    const std::size_t nameStart = separators.back();
    const std::size_t nameColumns = Columns(nameStart, count);
    if (1 + nameColumns > columns)
        return CutInTheMiddle(units, columns);

    // The first folders in a quarter of the room ("/home/me/", "C:\Users\"),
    // then as many of the last folders as fit, then the first folders again
    // with what is left.
    const auto prefixFitting = [&](std::size_t most, std::size_t before) {
        std::size_t end = 0;
        for (const std::size_t separator : separators) {
            if (separator >= before || Columns(0, separator + 1) > most)
                break;
            end = separator + 1;
        }
        return end;
    };
    std::size_t prefix = prefixFitting(std::min(columns / 4, columns - 1 - nameColumns), nameStart);
    std::size_t suffix = nameStart;
    const std::size_t prefixColumns = Columns(0, prefix);
    for (auto separator = separators.rbegin(); separator != separators.rend(); ++separator) {
        if (*separator < prefix || prefixColumns + 1 + Columns(*separator, count) > columns)
            break;
        suffix = *separator;
    }
    prefix = prefixFitting(columns - 1 - Columns(suffix, count), suffix);
    std::string shown = Joined(units, 0, prefix);
    shown.append(Ellipsis).append(Joined(units, suffix, count));
    return shown;
}

std::string RecentMenuText(std::size_t place, std::string_view path)
{
    std::string text = "&";
    text.append(std::to_string(place + 1)).append(" ");
    for (const char c : ShortenedPath(path, RecentItemColumns)) {
        if (c == '&')
            text += '&';
        text += c;
    }
    return text;
}

} // namespace lightning
