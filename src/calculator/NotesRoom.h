#pragma once

#include <cstddef>
#include <string_view>

namespace lightning {

// What the details form's notes, in either window, may take of a paste or
// of text typed in: no more than an assessment file keeps in a text
// (MaxAssessmentTextBytes bytes of UTF-8, each line break one byte, as the
// file keeps "\n"). Both windows' texts are UTF-16; each counts here the
// bytes its text will take in the file, so that the field never holds a
// note that could not be saved.

// Which characters of a window's text break its lines. CR, LF and CR LF
// break lines in both. Qt's text document also breaks them with U+2029
// PARAGRAPH SEPARATOR (its own line break) and U+2028 LINE SEPARATOR, and
// hands both to the file as "\n"; a Windows edit shows them as letters,
// and the file keeps them as the three bytes they are.
enum class NotesLineBreaks {
    CrLf,
    CrLfAndSeparators,
};

// The bytes `text` takes in the file: a line break one (CR LF together),
// a surrogate pair four, a lone surrogate three (it is written as U+FFFD).
std::size_t NotesFileBytes(std::u16string_view text, NotesLineBreaks breaks);

// The bytes left in notes holding `text` for what replaces `selected`, a
// part of it: what is typed or pasted takes the selection's place.
std::size_t NotesRoom(std::u16string_view text, std::u16string_view selected, NotesLineBreaks breaks);

// How many of `text`'s UTF-16 units, from its start, fit in `room` bytes:
// never half a surrogate pair, nor a CR without the LF after it.
std::size_t NotesCutToFit(std::u16string_view text, std::size_t room, NotesLineBreaks breaks);

// What the form says below the notes when they took less than was put in.
inline constexpr std::string_view NotesPasteCutText = "The paste was cut to fit: notes hold at most 64 KiB.";
inline constexpr std::string_view NotesInputCutText = "The text put in was cut to fit: notes hold at most 64 KiB.";
inline constexpr std::string_view NotesFullText = "The notes are full: they hold at most 64 KiB.";

} // namespace lightning
