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

    explicit CsvReader(ByteSource& source, std::size_t bufferSize = std::size_t{1} << 16);

    // The next record, false at the end of the text. Throws FileError when
    // the source cannot be read.
    bool next(CsvRecord& record);

private:
    bool nextInBuffer(CsvRecord& record);
    void nextPieceByPiece(CsvRecord& record);
    int peek();
    bool fill();
    std::string& startField(CsvRecord& record);
    std::string& startNewField(CsvRecord& record);
    void append(CsvRecord& record, std::string& field, const char* bytes, std::size_t size);
    void endOfLine(int c);

    ByteSource& source_;
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    bool atEnd_ = false;
    bool atStart_ = true;
    long long line_ = 1;
    std::size_t recordBytes_ = 0;
    std::string overflow_; // where the bytes of fields beyond MaxFields go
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
