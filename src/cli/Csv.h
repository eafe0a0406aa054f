#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ByteStreams.h"

namespace lightning::cli {

// One record of a CSV text. Only the first `count` fields are this
// record's; they stay valid until the next record is read. A field points
// into the reader's buffer where it stands there as it is, else into
// `storage`, whose strings are kept from record to record so that reading
// reuses their memory.
struct CsvRecord {
    std::vector<std::string_view> fields;
    std::size_t count = 0;
    long long line = 0;  // the line the record starts on, from 1
    std::string problem; // what is wrong with the record ("is longer than ..."), else empty
    // The record as it stands in the text, without its line end, when no
    // field is in quotes: its fields joined by ",", never empty. Else empty.
    std::string_view plainText;
    std::vector<std::string> storage;

    std::span<const std::string_view> values() const { return {fields.data(), count}; }
};

// Reads CSV as RFC 4180 writes it, one record at a time, in constant
// memory: fields separated by ",", records ended by CRLF, LF or a lone CR,
// a field in double quotes may hold the separator, line breaks and quotes
// doubled (""). A UTF-8 byte order mark before the first record is skipped,
// and so are empty lines. Never fails on bad input; a malformed record is
// read as far as it goes and its `problem` says what is wrong:
//   a,"b ""c""",d   gives  a | b "c" | d
//   a,b"c           gives  a | b"c     with "has a quote inside an unquoted field"
//   "a"b            gives  ab          with "has text after a closing quote"
//   "a              gives  a           with "has a quoted field with no closing quote"
// A record longer than MaxRecordBytes or with more than MaxFields fields
// keeps only what fits, is read to its end, and has a problem.
class CsvReader {
public:
    static constexpr std::size_t MaxRecordBytes = std::size_t{1} << 20;
    static constexpr std::size_t MaxFields = 1024;

    // `textStart`: the source begins the text, where a byte order mark is
    // skipped; false for a piece of a text cut where a record ends.
    explicit CsvReader(ByteSource& source, std::size_t bufferSize = std::size_t{1} << 16, bool textStart = true);
    // A text in memory, read where it stands: it must outlive the reader.
    explicit CsvReader(std::string_view text, bool textStart = true);

    // The next record, false at the end of the text. Throws FileError when
    // the source cannot be read.
    bool next(CsvRecord& record);

    // The line the next record starts on, or would: one more than the line
    // ends read so far.
    long long line() const { return line_; }

private:
    bool nextInBuffer(CsvRecord& record);
    void nextPieceByPiece(CsvRecord& record);
    int peek();
    bool fill();
    std::string& startField(CsvRecord& record);
    std::string& startNewField(CsvRecord& record);
    void append(CsvRecord& record, std::string& field, const char* bytes, std::size_t size);
    void endOfLine(int c);

    ByteSource* source_ = nullptr; // none for a text in memory
    std::unique_ptr<char[]> owned_;
    const char* buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
    bool atStart_ = true;
    long long line_ = 1;
    std::size_t recordBytes_ = 0;
    std::string overflow_; // where the bytes of fields beyond MaxFields go
};

// Finds where the records of a CSV text end, exactly as CsvReader reads
// them, so that a text cut there reads as the same records, piece by piece:
// the line ends that lie outside quotes. A text is scanned as it grows:
//   CsvRecordEnds ends(true);
//   ends.scan("a,\"b\nc\"\r\nd", false);   // lastEnd() 10: after "\r\n"
// A CR as the last byte so far waits for the next, which may be its LF.
class CsvRecordEnds {
public:
    static constexpr std::size_t None = 0;

    // `textStart`: the text begins with the text's first byte, where a byte
    // order mark is skipped (scan it first with 3 bytes or more, or all).
    explicit CsvRecordEnds(bool textStart) : skipMark_(textStart) {}

    // Reads on from where the last scan stopped; `text` is the text kept so
    // far, `atEnd` whether it is all there is.
    void scan(std::string_view text, bool atEnd);

    // Just past the last line end found, or None.
    std::size_t lastEnd() const { return lastEnd_; }
    // Just past the line end of the first record that is no empty line, or None.
    std::size_t firstRecordEnd() const { return firstRecordEnd_; }
    // The text loses its first `count` bytes, at most lastEnd().
    void dropFront(std::size_t count);

private:
    enum class State : unsigned char { FieldStart, Unquoted, Quoted, QuoteSeen };

    // Byte by byte from `i`; returns where it stopped: at the end, before a
    // CR that waits for the next byte, or (toFirstRecord) just after the
    // first record's end.
    std::size_t scanBytes(std::string_view text, std::size_t i, bool atEnd, bool toFirstRecord);

    State state_ = State::FieldStart;
    bool skipMark_;
    bool inRecord_ = false;
    bool recordSeen_ = false; // a record has ended, perhaps in a part dropped since
    std::size_t scanned_ = 0;
    std::size_t lastEnd_ = None;
    std::size_t firstRecordEnd_ = None;
};

// Appends a field as RFC 4180 writes it: in double quotes, with its quotes
// doubled, when it holds a ",", a quote, a CR or an LF; else as it is.
// Blanks are part of the field and kept: "0.000300 " stays "0.000300 ".
void AppendCsvField(std::string& out, std::string_view field);

// The most bytes a field can take written: every byte a doubled quote, and
// the two quotes around.
inline std::size_t CsvFieldBound(std::string_view field)
{
    return 2 * field.size() + 2;
}

// Writes a field as AppendCsvField does, at `at`, with room for
// CsvFieldBound(field) bytes; returns where the field ends.
char* WriteCsvField(char* at, std::string_view field);

// Writes each field as WriteCsvField does, each after a ","; room for
// their CsvFieldBound and one byte more each. Returns where the last ends.
char* WriteCsvFieldsAfterCommas(char* at, std::span<const std::string_view> fields);

// Appends the fields separated by "," and ends the record with "\n".
void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields);

} // namespace lightning::cli
