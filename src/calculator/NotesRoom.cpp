/*
 * Measures UTF-16 notes by the UTF-8 bytes they take in the assessment file, then derives how much
 * more fits and where to cut. Counting and cutting advance by the same Step, so a cut prefix
 * measures no more than its room. No state is kept between calls.
 */
#include "calculator/NotesRoom.h"

#include "calculator/Assessment.h"

namespace lightning {

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The characters from `i` that are one in the file (a surrogate pair, CR
// LF), and the bytes they take there.
std::size_t Step(std::u16string_view text, std::size_t i, NotesLineBreaks breaks, std::size_t& bytes)
{
    const char16_t c = text[i];
    const bool hasNext = i + 1 < text.size();
    if (c == u'\r' || c == u'\n' ||
        (breaks == NotesLineBreaks::CrLfAndSeparators && (c == u'\u2029' || c == u'\u2028'))) {
        // A CR LF pair counts as one byte, so "a\r\nb" takes 3. Without CrLfAndSeparators, U+2028
        // and U+2029 fall through to 3 bytes.
        bytes = 1;
        return c == u'\r' && hasNext && text[i + 1] == u'\n' ? 2 : 1;
    }
    if (c < 0x80) {
        bytes = 1;
        return 1;
    }
    if (c < 0x800) {
        bytes = 2;
        return 1;
    }
    if (IsHighSurrogate(c) && hasNext && IsLowSurrogate(text[i + 1])) {
        bytes = 4;
        return 2;
    }
    bytes = 3; // a lone surrogate is written as U+FFFD
    return 1;
}

} // namespace

std::size_t NotesFileBytes(std::u16string_view text, NotesLineBreaks breaks)
{
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t bytes = 0;
        i += Step(text, i, breaks, bytes);
        total += bytes;
    }
    return total;
}

std::size_t NotesRoom(std::u16string_view text, std::u16string_view selected, NotesLineBreaks breaks)
{
    // `selected` must be part of `text`, since the subtraction is unsigned.
    const std::size_t used = NotesFileBytes(text, breaks) - NotesFileBytes(selected, breaks);
    // Text already over the limit gives 0 instead of wrapping round.
    return used < MaxAssessmentTextBytes ? MaxAssessmentTextBytes - used : 0;
}

std::size_t NotesCutToFit(std::u16string_view text, std::size_t room, NotesLineBreaks breaks)
{
    std::size_t taken = 0;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t bytes = 0;
        const std::size_t step = Step(text, end, breaks, bytes);
        // Stops before a whole step, never inside a pair: "a€€" with room 5 gives 2.
        if (taken + bytes > room)
            break;
        taken += bytes;
        end += step;
    }
    return end;
}

} // namespace lightning
