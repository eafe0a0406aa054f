#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lightning::ini {

// The text form of settings that Qt's QSettings writes on Unix, read and
// written by the window itself so that the files of earlier versions still
// read and earlier versions still read ours:
//
//   [General]
//   recentFiles=@ByteArray(/home/me/a.lrisk), @ByteArray(/home/me/b.lrisk)
//
// Keys before any group and in [General] (any case) are of no group. A
// value is a list when it holds a comma outside quotes; a list of one is
// kept as @Variant(...), the bytes of a QDataStream, and one of none as
// @Invalid(). Bytes are Latin-1 characters with escapes (\x1f, \0, \t, \"),
// quoted when they hold ',', ';' or '='; ';' outside quotes starts a
// comment. Everything is read as hostile: a count never sizes anything,
// each value is read as it comes and a reader may stop early.

// The value of `key` in no group as it stands in the file (its text after
// '='; the last one counts, as for QSettings), or nothing.
std::optional<std::string_view> GeneralValue(std::string_view file, std::string_view key);

// `file` with `key` in no group set to `value` (text as ByteArrayList()
// gives it); every other line stays as it is.
std::string WithGeneralValue(std::string_view file, std::string_view key, std::string_view value);

// Each byte array of a list value in turn, as QSettings would read the
// value as a list (entries of other kinds, such as plain text, are passed
// over), until `each` returns false. A list of one, in its @Variant form,
// gives its byte array only when the whole QDataStream list reads.
void ForEachByteArray(std::string_view value, const std::function<bool(const std::string&)>& each);

// `items` as the value QSettings writes for a list of byte arrays.
std::string ByteArrayList(const std::vector<std::string>& items);

} // namespace lightning::ini
