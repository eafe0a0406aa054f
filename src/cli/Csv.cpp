#include "cli/Csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace lightning::cli {

namespace {

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// The bytes that end an unquoted field, or that make a field need quotes.
constexpr auto SpecialBytes = [] {
    std::array<bool, 256> special{};
    for (const unsigned char c : {',', '"', '\n', '\r'})
        special[c] = true;
    return special;
}();

bool IsSpecial(char c)
{
    return SpecialBytes[static_cast<unsigned char>(c)];
}

std::uint64_t LoadWord(const char* bytes)
{
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

constexpr std::uint64_t Ones = 0x0101010101010101;

// Non-zero exactly when one of the eight bytes of v is zero.
std::uint64_t HasZeroByte(std::uint64_t v)
{
    return (v - Ones) & ~v & 0x8080808080808080;
}

// Whether one of the sixteen bytes is one of SpecialBytes: four
// comparisons at once. Tested a word at a time instead, every word holding a
// blank (a padded figure, a panel's text) took four tests of its own, and
// the panels' texts six words each. Every x86-64 processor has these SSE2
// instructions.
bool HasSpecialByte(__m128i bytes)
{
    const __m128i special =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
    return _mm_movemask_epi8(special) != 0;
}

// In double quotes, with its quotes doubled. Words up to the first quote
// are copied whole: the panel texts and grouped figures that need quotes
// for a "," rarely hold a quote.
char* WriteQuotedCsvField(char* at, std::string_view field)
{
    *at++ = '"';
    std::size_t i = 0;
    for (; i + 8 <= field.size(); i += 8) {
        const std::uint64_t word = LoadWord(field.data() + i);
        if (HasZeroByte(word ^ (Ones * '"')))
            break;
        std::memcpy(at, &word, 8);
        at += 8;
    }
    for (const char c : field.substr(i)) {
        if (c == '"')
            *at++ = '"';
        *at++ = c;
    }
    *at++ = '"';
    return at;
}

} // namespace

CsvReader::CsvReader(ByteSource& source, std::size_t bufferSize, bool textStart)
    : source_(&source), owned_(new char[std::max<std::size_t>(bufferSize, 4)]), buffer_(owned_.get()),
      capacity_(std::max<std::size_t>(bufferSize, 4)), atStart_(textStart)
{
}

CsvReader::CsvReader(std::string_view text, bool textStart)
    : buffer_(text.data()), capacity_(text.size()), size_(text.size()), atStart_(textStart)
{
}

bool CsvReader::fill()
{
    if (atEnd_ || source_ == nullptr) {
        atEnd_ = true;
        return false;
    }
    position_ = 0;
    size_ = source_->read(owned_.get(), capacity_);
    if (size_ == 0)
        atEnd_ = true;
    return size_ > 0;
}

int CsvReader::peek()
{
    if (position_ == size_ && !fill())
        return -1;
    return static_cast<unsigned char>(buffer_[position_]);
}

std::string& CsvReader::startField(CsvRecord& record)
{
    // Every field of a batch comes here: the usual case, a string kept from
    // the record before, is kept short enough to be inlined.
    if (record.count < record.storage.size() && record.count < MaxFields) {
        std::string& field = record.storage[record.count++];
        field.clear();
        return field;
    }
    return startNewField(record);
}

std::string& CsvReader::startNewField(CsvRecord& record)
{
    if (record.count >= MaxFields) {
        if (record.problem.empty())
            record.problem = "has more than " + std::to_string(MaxFields) + " fields";
        overflow_.clear();
        return overflow_;
    }
    if (record.count == record.storage.size())
        record.storage.emplace_back();
    std::string& field = record.storage[record.count++];
    field.clear();
    return field;
}

void CsvReader::append(CsvRecord& record, std::string& field, const char* bytes, std::size_t size)
{
    if (recordBytes_ + size > MaxRecordBytes) [[unlikely]] {
        if (record.problem.empty())
            record.problem = "is longer than " + std::to_string(MaxRecordBytes) + " bytes";
        size = MaxRecordBytes - std::min(recordBytes_, MaxRecordBytes);
    }
    recordBytes_ += size;
    if (&field != &overflow_)
        field.append(bytes, size);
}

// Consumes the line end at the current position: LF, CR LF or a lone CR.
void CsvReader::endOfLine(int c)
{
    ++position_;
    if (c == '\r' && peek() == '\n')
        ++position_;
    ++line_;
}

bool CsvReader::next(CsvRecord& record)
{
    record.count = 0;
    record.problem.clear();
    record.plainText = {};
    recordBytes_ = 0;

    if (atStart_) {
        atStart_ = false;
        // A source that hands out tiny pieces (a pipe) may split the mark:
        // nothing is consumed yet, so the next pieces go after the first
        // until the mark's three bytes are in or the text has ended.
        if (peek() != -1 && source_ != nullptr) {
            while (size_ - position_ < ByteOrderMark.size() && !atEnd_) {
                const std::size_t got = source_->read(owned_.get() + size_, capacity_ - size_);
                if (got == 0)
                    atEnd_ = true;
                size_ += got;
            }
        }
        if (size_ - position_ >= ByteOrderMark.size() &&
            std::string_view(buffer_ + position_, ByteOrderMark.size()) == ByteOrderMark)
            position_ += ByteOrderMark.size();
    }

    // Empty lines hold no record.
    int c = peek();
    while (c == '\n' || c == '\r') {
        endOfLine(c);
        c = peek();
    }
    if (c == -1)
        return false;
    record.line = line_;

    if (nextInBuffer(record))
        return true;
    record.count = 0;
    nextPieceByPiece(record);
    if (record.fields.size() < record.count)
        record.fields.resize(record.count);
    for (std::size_t i = 0; i < record.count; ++i)
        record.fields[i] = record.storage[i];
    return true;
}

// The usual record, one line that lies whole in the buffer and holds no
// quote, is taken as views into the buffer: copying each field out took
// about a twentieth of a batch row. Anything else is left to
// nextPieceByPiece, from the same place.
bool CsvReader::nextInBuffer(CsvRecord& record)
{
    const char* const begin = buffer_ + position_;
    const std::size_t available = size_ - position_;
    const auto* const newline = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (newline == nullptr || static_cast<std::size_t>(newline - begin) > MaxRecordBytes)
        return false;
    std::size_t count = 0;
    const char* start = begin;
    while (true) {
        // The line's own end stops the search at the latest.
        const char* const stop = std::find_if(start, newline + 1, IsSpecial);
        if (*stop == '"' || count == MaxFields)
            return false;
        if (count == record.fields.size())
            record.fields.emplace_back();
        record.fields[count++] = std::string_view(start, static_cast<std::size_t>(stop - start));
        if (*stop == ',') {
            start = stop + 1;
            continue;
        }
        // LF, CR LF, or a lone CR before the LF.
        record.plainText = std::string_view(begin, static_cast<std::size_t>(stop - begin));
        const char* after = stop + 1;
        if (*stop == '\r' && *after == '\n')
            ++after;
        position_ = static_cast<std::size_t>(after - buffer_);
        ++line_;
        record.count = count;
        return true;
    }
}

// Any record, whatever pieces the source hands out, copied into the
// record's storage.
void CsvReader::nextPieceByPiece(CsvRecord& record)
{
    int c = 0;
    while (true) { // one field a turn
        std::string& field = startField(record);
        c = peek();
        if (c == '"') {
            ++position_;
            bool closed = false;
            while (!closed) {
                if (position_ == size_ && !fill())
                    break;
                const char* begin = buffer_ + position_;
                const char* end = buffer_ + size_;
                const char* quote = static_cast<const char*>(std::memchr(begin, '"', static_cast<std::size_t>(end - begin)));
                const char* stop = quote ? quote : end;
                line_ += std::count(begin, stop, '\n');
                append(record, field, begin, static_cast<std::size_t>(stop - begin));
                position_ = static_cast<std::size_t>(stop - buffer_);
                if (!quote)
                    continue;
                ++position_;
                if (peek() == '"') { // a doubled quote stands for one
                    append(record, field, "\"", 1);
                    ++position_;
                } else {
                    closed = true;
                }
            }
            if (!closed) {
                if (record.problem.empty())
                    record.problem = "has a quoted field with no closing quote";
                return;
            }
            c = peek();
            if (c != ',' && c != '\n' && c != '\r' && c != -1 && record.problem.empty())
                record.problem = "has text after a closing quote";
        }
        // The unquoted field, or what follows a closing quote.
        while (true) {
            if (position_ == size_ && !fill())
                return;
            const char* begin = buffer_ + position_;
            const char* end = buffer_ + size_;
            const char* stop = std::find_if(begin, end, IsSpecial);
            append(record, field, begin, static_cast<std::size_t>(stop - begin));
            position_ = static_cast<std::size_t>(stop - buffer_);
            if (stop == end)
                continue;
            c = static_cast<unsigned char>(*stop);
            if (c == '"') {
                if (record.problem.empty())
                    record.problem = "has a quote inside an unquoted field";
                append(record, field, "\"", 1);
                ++position_;
                continue;
            }
            break;
        }
        if (c == ',') {
            ++position_;
            continue;
        }
        endOfLine(c);
        return;
    }
}

void CsvRecordEnds::scan(std::string_view text, bool atEnd)
{
    std::size_t i = scanned_;
    if (skipMark_) {
        skipMark_ = false;
        if (i == 0 && text.starts_with(ByteOrderMark))
            i = ByteOrderMark.size();
    }
    if (!recordSeen_) {
        i = scanBytes(text, i, atEnd, true);
        if (!recordSeen_) {
            scanned_ = i;
            return;
        }
    }
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    // The usual text, no quote and no CR in what is new, outside quotes:
    // its last LF is the last end, found without a look at every byte.
    if (i < size && (state_ == State::FieldStart || state_ == State::Unquoted) &&
        std::memchr(bytes + i, '"', size - i) == nullptr && std::memchr(bytes + i, '\r', size - i) == nullptr) {
        const std::size_t lastLf = text.rfind('\n');
        const bool newEnd = lastLf != std::string_view::npos && lastLf >= i;
        if (newEnd)
            lastEnd_ = lastLf + 1;
        const bool textAfter = (newEnd ? lastLf + 1 : i) < size;
        inRecord_ = textAfter || (!newEnd && inRecord_);
        state_ = textAfter && bytes[size - 1] != ',' ? State::Unquoted : State::FieldStart;
        scanned_ = size;
        return;
    }
    scanned_ = scanBytes(text, i, atEnd, false);
}

std::size_t CsvRecordEnds::scanBytes(std::string_view text, std::size_t i, bool atEnd, bool toFirstRecord)
{
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    while (i < size) {
        if (state_ == State::Quoted) {
            // Only a quote ends or doubles inside quotes.
            const auto* quote = static_cast<const char*>(std::memchr(bytes + i, '"', size - i));
            if (quote == nullptr)
                return size;
            i = static_cast<std::size_t>(quote - bytes) + 1;
            state_ = State::QuoteSeen;
            continue;
        }
        const char c = bytes[i];
        if (state_ == State::QuoteSeen && c == '"') { // a doubled quote
            state_ = State::Quoted;
            ++i;
            continue;
        }
        if (c == '"' && state_ == State::FieldStart) {
            state_ = State::Quoted;
            inRecord_ = true;
            ++i;
            continue;
        }
        if (c == '\n' || c == '\r') {
            std::size_t after = i + 1;
            if (c == '\r') {
                if (after == size && !atEnd)
                    return i; // CR LF or a lone CR: the next byte says
                if (after < size && bytes[after] == '\n')
                    ++after;
            }
            lastEnd_ = after;
            const bool first = inRecord_ && !recordSeen_;
            if (first) {
                firstRecordEnd_ = after;
                recordSeen_ = true;
            }
            inRecord_ = false;
            state_ = State::FieldStart;
            i = after;
            if (first && toFirstRecord)
                return i;
            continue;
        }
        // A separator starts a field; anything else, a quote too, is text
        // of an unquoted field (or after a closing quote).
        state_ = c == ',' ? State::FieldStart : State::Unquoted;
        inRecord_ = true;
        ++i;
    }
    return i;
}

void CsvRecordEnds::dropFront(std::size_t count)
{
    scanned_ -= count;
    lastEnd_ = lastEnd_ > count ? lastEnd_ - count : None;
    firstRecordEnd_ = firstRecordEnd_ > count ? firstRecordEnd_ - count : None;
}

namespace {

// The writer itself, inlined into the loop over a row's fields.
[[gnu::always_inline]] inline char* WriteField(char* at, std::string_view field)
{
    // Checked and copied sixteen bytes at a time: a batch writes some
    // thirty fields a row, most of a few bytes, for which a byte-by-byte
    // scan and a call to memcpy cost more than the copy. A shorter field is
    // read as two overlapping words or halves (or its first, middle and
    // last byte), as memcpy does for small sizes, and checked in one go;
    // every byte is checked.
    const char* const bytes = field.data();
    const std::size_t size = field.size();
    if (size >= 16) {
        std::size_t i = 0;
        for (; i + 16 <= size; i += 16) {
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
            if (HasSpecialByte(sixteen))
                return WriteQuotedCsvField(at, field);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i), sixteen);
        }
        if (i < size) { // the last sixteen bytes, overlapping the ones before
            const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + size - 16));
            if (HasSpecialByte(sixteen))
                return WriteQuotedCsvField(at, field);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + size - 16), sixteen);
        }
    } else if (size >= 8) { // the first and the last eight bytes
        const std::uint64_t first = LoadWord(bytes);
        const std::uint64_t last = LoadWord(bytes + size - 8);
        if (HasSpecialByte(_mm_set_epi64x(static_cast<long long>(last), static_cast<long long>(first))))
            return WriteQuotedCsvField(at, field);
        std::memcpy(at, &first, 8);
        std::memcpy(at + size - 8, &last, 8);
    } else if (size >= 4) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, bytes, 4);
        std::memcpy(&last, bytes + size - 4, 4);
        if (HasSpecialByte(_mm_cvtsi64_si128(static_cast<long long>(first | (std::uint64_t{last} << 32)))))
            return WriteQuotedCsvField(at, field);
        std::memcpy(at, &first, 4);
        std::memcpy(at + size - 4, &last, 4);
    } else if (size > 0) {
        const char first = bytes[0];
        const char middle = bytes[size / 2];
        const char last = bytes[size - 1];
        if (IsSpecial(first) || IsSpecial(middle) || IsSpecial(last))
            return WriteQuotedCsvField(at, field);
        at[0] = first;
        at[size / 2] = middle;
        at[size - 1] = last;
    }
    return at + size;
}

} // namespace

char* WriteCsvField(char* at, std::string_view field)
{
    return WriteField(at, field);
}

char* WriteCsvFieldsAfterCommas(char* at, std::span<const std::string_view> fields)
{
    for (const std::string_view field : fields) {
        *at++ = ',';
        at = WriteField(at, field);
    }
    return at;
}

void AppendCsvField(std::string& out, std::string_view field)
{
    const std::size_t start = out.size();
    out.resize(start + CsvFieldBound(field));
    char* end = WriteCsvField(out.data() + start, field);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendCsvRecord(std::string& out, std::span<const std::string_view> fields)
{
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        AppendCsvField(out, fields[i]);
    }
    out += '\n';
}

} // namespace lightning::cli
