#include "calculator/Assessment.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "calculator/Commands.h"
#include "calculator/InputFields.h"
#include "calculator/InputsJson.h"
#include "calculator/JsonWriter.h"
#include "model/Errors.h"
#include "model/FactorTables.h"
#include "numtext/ReadDecimalText.h"
#include "platform/Descriptors.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"

namespace lightning {

namespace {

// Read into a map-backed value: the ordered one finds a member by walking
// its members one by one, which made a file of a hundred thousand members
// take half a minute to read. Written in order by JsonWriter, so the file
// reads as a person expects: format first, the inputs in the window's order.
using Json = nlohmann::json;

constexpr int Format = 1;

// The details by their keys in the file.
struct DetailField {
    const char* key;
    std::string AssessmentDetails::*member;
    bool multiline;
};
constexpr DetailField DetailFields[] = {
    {"building", &AssessmentDetails::building, false},
    {"address", &AssessmentDetails::address, false},
    {"client", &AssessmentDetails::client, false},
    {"assessor", &AssessmentDetails::assessor, false},
    {"notes", &AssessmentDetails::notes, true},
};

// A text of the file: longer ones are no input or detail a person types.
constexpr std::size_t MaxTextBytes = MaxAssessmentTextBytes;

// How deep objects and lists may nest. An assessment's own members go three
// deep (the file, "inputs", a list's object); the rest is room for a tool's
// own members. Deeper files are refused before the parser sees them: a
// hostile file nested a hundred thousand deep would otherwise recurse
// through the library's code until the stack runs out.
constexpr int MaxNesting = 8;

// One linear pass over the text, skipping strings and their escapes, so
// that brackets inside a text do not count.
void CheckNesting(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > MaxNesting)
                throw AssessmentError("not an assessment file (objects and lists nest deeper than " +
                                      std::to_string(MaxNesting) + " levels)");
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
}

// What kind of value a message speaks of.
std::string Kind(const Json& value)
{
    if (value.is_string())
        return "a text";
    if (value.is_array())
        return "a list";
    if (value.is_object())
        return "an object";
    if (value.is_boolean())
        return "true or false";
    if (value.is_null())
        return "null";
    return "a number";
}

// A value as a message may show it: a short scalar as the file writes it
// (a text quoted, escaped to ASCII); nothing for a long text, a list or an
// object, so that no message carries a hostile value whole.
std::optional<std::string> Shown(const Json& value)
{
    if (value.is_structured())
        return std::nullopt;
    constexpr std::size_t Short = 24;
    std::string shown = value.dump(-1, ' ', true, Json::error_handler_t::replace);
    if (shown.size() > Short)
        return std::nullopt;
    return shown;
}

[[noreturn]] void Fail(const std::string& where, const std::string& what)
{
    throw AssessmentError(where + ": " + what);
}

const Json& Member(const Json& object, const char* key, const std::string& where)
{
    const auto found = object.find(key);
    if (found == object.end())
        Fail(where, std::string("\"") + key + "\" is missing");
    return *found;
}

std::string Text(const Json& value, const std::string& where, bool multiline = false)
{
    if (!value.is_string())
        Fail(where, "is not a text");
    std::string text = value.get<std::string>();
    if (text.size() > MaxTextBytes)
        Fail(where, "is longer than " + std::to_string(MaxTextBytes) + " bytes");
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool allowed = multiline && (c == '\n' || c == '\t' || c == '\r');
        if ((byte < 0x20 || byte == 0x7F) && !allowed)
            Fail(where, "holds a control character");
    }
    return text;
}

bool Boolean(const Json& value, const std::string& where)
{
    if (!value.is_boolean())
        Fail(where, "is not true or false");
    return value.get<bool>();
}

std::string Mark(const Json& marks, const char* key, MarkRole role)
{
    const std::string where = std::string("marks.") + key;
    std::string mark = Text(Member(marks, key, "marks"), where);
    if (!mark.empty()) {
        // One character: its UTF-8 sequence and nothing after it.
        const auto lead = static_cast<unsigned char>(mark[0]);
        const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (mark.size() != length)
            Fail(where, "is not one character");
    }
    if (const std::string_view problem = MarkProblem(mark, role); !problem.empty())
        Fail(where, "\"" + mark + "\" " + std::string(problem));
    return mark;
}

void ReadList(const Json& value, const InputField& field, CalculatorRecord& inputs)
{
    const std::string where = "inputs." + std::string(field.name);
    if (!value.is_object())
        Fail(where, "is not an object with \"index\" and \"text\"");
    const Json& index = Member(value, "index", where);
    const std::string text = Text(Member(value, "text", where), where + ".text");
    const FactorTable& table = *FactorTables()[ListSlot(field.list)];
    if (index.is_null()) {
        inputs.selectItem(field.list, -1, text);
        return;
    }
    if (!index.is_number_integer())
        Fail(where + ".index", "is not a whole number or null");
    // A whole number that is not negative is held unsigned; read signed, the
    // largest ones would wrap round to small negative numbers.
    const bool listed = index.is_number_unsigned()
                            ? index.get<unsigned long long>() < static_cast<unsigned long long>(table.size())
                            : index.get<long long>() >= 0 && index.get<long long>() < table.size();
    if (!listed)
        Fail(where + ".index",
             index.dump() + " is no item of the list (0 to " + std::to_string(table.size() - 1) + ")");
    const long long item = index.get<long long>();
    if (table.items[static_cast<std::size_t>(item)].text != text)
        Fail(where + ".text", "is not the text of item " + std::to_string(item));
    inputs.selectItem(field.list, static_cast<int>(item));
}

// Where the parser stopped, as a person finds it in an editor: the line,
// and the character on it (not the byte: "é" is one), both from 1.
// `offset` is the parser's count of the bytes it read, the one it stopped
// at included.
std::string Position(std::string_view text, std::size_t offset)
{
    const std::size_t at = std::min(offset == 0 ? 0 : offset - 1, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    const long long line = 1 + std::count(before.begin(), before.end(), '\n');
    long long column = 1;
    for (std::size_t i = lineStart; i < at; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            ++column;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Why a text is not JSON, in this program's words: the library's own
// ("syntax error while parsing value - invalid literal; last read: 'no'")
// name its grammar's terms and quote the file.
std::string NotJson(std::string_view text, const nlohmann::json::parse_error& error)
{
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
        return "not an assessment file (not JSON: it is empty)";
    // The parser counts the end of the text as one more byte read.
    if (error.byte > text.size())
        return "not an assessment file (not JSON: it ends at " + Position(text, text.size() + 1) +
               " before the JSON does)";
    return "not an assessment file (not JSON: unexpected text at " + Position(text, error.byte) + ")";
}

Assessment FromJson(const Json& file)
{
    if (!file.is_object())
        throw AssessmentError("not an assessment file (not a JSON object)");
    const Json& format = Member(file, "format", "the file");
    if (!format.is_number_integer() || format.get<long long>() != Format) {
        const std::optional<std::string> shown = Shown(format);
        throw AssessmentError((shown ? "format " + *shown + " is" : "format is " + Kind(format) + ",") +
                              " not one this program reads (it reads format " + std::to_string(Format) + ")");
    }

    Assessment assessment;
    const Json& marks = Member(file, "marks", "the file");
    if (!marks.is_object())
        Fail("marks", "is not an object");
    assessment.marks.decimal = Mark(marks, "decimal", MarkRole::Decimal);
    assessment.marks.group = Mark(marks, "group", MarkRole::Group);
    if (!assessment.marks.decimal.empty() && assessment.marks.decimal == assessment.marks.group)
        Fail("marks", "the group mark is the decimal mark");

    const Json& in = Member(file, "inputs", "the file");
    if (!in.is_object())
        Fail("inputs", "is not an object");
    CalculatorRecord inputs = CalculatorRecord::AtStart(assessment.marks);
    for (const InputField& field : InputFields()) {
        const Json& value = Member(in, std::string(field.name).c_str(), "inputs");
        const std::string where = "inputs." + std::string(field.name);
        switch (field.kind) {
        case InputKind::Text:
            inputs[field.text] = Text(value, where);
            break;
        case InputKind::Flag:
            if (field.flag == Flag::UseMeasurements)
                inputs.measurements = Boolean(value, where);
            else
                inputs.experimentalValues = Boolean(value, where) ? 1 : 0;
            break;
        case InputKind::List:
            ReadList(value, field, inputs);
            break;
        }
    }
    assessment.inputs = std::move(inputs);

    if (const auto details = file.find("details"); details != file.end()) {
        if (!details->is_object())
            Fail("details", "is not an object");
        for (const DetailField& detail : DetailFields)
            if (const auto value = details->find(detail.key); value != details->end())
                assessment.details.*detail.member =
                    Text(*value, std::string("details.") + detail.key, detail.multiline);
    }
    if (const auto computed = file.find("computed"); computed != file.end())
        assessment.computed = Boolean(*computed, "computed");
    return assessment;
}

} // namespace

std::string WriteAssessment(const Assessment& assessment)
{
    std::string text;
    JsonWriter json(text, JsonEscapes::Letters);
    json.beginObject();
    json.key("format");
    json.integer(Format);
    json.key("marks");
    WriteMarksJson(json, assessment.marks);
    json.key("inputs");
    WriteInputsJson(json, assessment.inputs);

    json.key("details");
    json.beginObject();
    for (const DetailField& detail : DetailFields)
        json.member(detail.key, assessment.details.*detail.member);
    json.endObject();

    json.key("computed");
    json.boolean(assessment.computed);
    if (assessment.computed) {
        // What the window shows after the run, for other tools to read.
        CalculatorRecord window = assessment.inputs;
        TryComputeRisks(window, assessment.marks);
        json.key("results");
        WriteResultsJson(json, window, RiskBoldAt::End);
    }
    json.endObject();
    if (!json.allUtf8())
        throw AssessmentError("not saved: a text is not UTF-8, and an assessment file holds UTF-8 only");
    // A file this program would not open again is never written: the text
    // goes through the reader's own checks, so the two cannot drift apart.
    try {
        ReadAssessment(text);
    } catch (const AssessmentError& error) {
        throw AssessmentError(std::string("not saved: ") + error.what());
    }
    return text;
}

Assessment ReadAssessment(std::string_view text)
{
    if (text.size() > MaxAssessmentBytes)
        throw AssessmentError("the file is larger than " + std::to_string(MaxAssessmentBytes) +
                              " bytes, too large for an assessment");
    // The parser takes a NUL for the end of the text: whatever followed
    // would go unread.
    if (text.find('\0') != std::string_view::npos)
        throw AssessmentError("not an assessment file (it holds a NUL byte)");
    CheckNesting(text);
    try {
        Json file;
        try {
            file = Json::parse(text.begin(), text.end());
        } catch (const nlohmann::json::parse_error& error) {
            throw AssessmentError(NotJson(text, error));
        } catch (const nlohmann::json::out_of_range&) {
            // The only one parsing throws: a number beyond the largest a
            // double holds, about 1.8e308 either side of zero.
            throw AssessmentError("not an assessment file (a number is too large to read)");
        }
        return FromJson(file);
    } catch (const nlohmann::json::type_error&) {
        // None is known to arise: every value's kind is checked before it
        // is taken. Should one, it is still the file's fault.
        throw AssessmentError("not an assessment file (a value is not of the kind this program reads)");
    } catch (const nlohmann::json::exception&) {
        throw AssessmentError("not an assessment file (it cannot be read as one)");
    }
}

Assessment ReadAssessmentFile(const std::string& path)
{
    // Through the system's own calls: a name is UTF-8 on every system, and
    // a pipe (--from <(...)) is read as a file is.
    const OpenedFile file = OpenForReading(path);
    if (file.fd < 0)
        throw AssessmentError(path + ": cannot be read");
    std::string text(MaxAssessmentBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < text.size()) {
        int error = 0;
        const long long count = ReadSome(file.fd, text.data() + filled, text.size() - filled, error);
        if (count < 0) {
            CloseDescriptor(file.fd);
            throw AssessmentError(path + ": cannot be read");
        }
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    CloseDescriptor(file.fd);
    text.resize(filled);
    try {
        return ReadAssessment(text);
    } catch (const AssessmentError& error) {
        throw AssessmentError(path + ": " + error.what());
    }
}

Assessment ReadRegularAssessmentFile(const std::string& path)
{
    std::string text;
    try {
        text = ReadRegularFile(path, MaxAssessmentBytes);
    } catch (const FileReadError& error) {
        throw AssessmentError(path + ": cannot be read: " + error.what());
    }
    try {
        return ReadAssessment(text);
    } catch (const AssessmentError& error) {
        throw AssessmentError(path + ": " + error.what());
    }
}

void RefuseIrregularTarget(const std::string& path)
{
    // The name is UTF-8 on every system: as char8_t, the library takes it
    // so on Windows too, not in the ANSI code page.
    std::error_code error;
    const std::u8string name(path.begin(), path.end());
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(name), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw WholeFileError("cannot write \"" + path + "\": is not a regular file");
}

CalculatorRecord InputsUnder(const Assessment& assessment, const RegionalMarks& marks)
{
    CalculatorRecord inputs = assessment.inputs;
    const std::string& from = assessment.marks.decimal;
    const std::string& to = marks.decimal;
    if (from == to)
        return inputs;
    for (const InputField& field : InputFields()) {
        if (field.kind != InputKind::Text)
            continue;
        std::string& text = inputs[field.text];
        try {
            ReadDecimalText(text, from);
        } catch (const Exception&) {
            continue; // no number: kept as typed
        }
        const std::size_t at = from.empty() ? std::string::npos : text.find(from);
        if (at == std::string::npos)
            continue; // a whole number reads alike under any mark
        if (to.empty())
            continue; // no mark to write the fraction with: kept as typed
        text.replace(at, from.size(), to);
    }
    return inputs;
}

CalculatorRecord InputsOf(const CalculatorFace& face, const RegionalMarks& marks)
{
    CalculatorRecord inputs = CalculatorRecord::AtStart(marks);
    for (const InputField& field : InputFields()) {
        switch (field.kind) {
        case InputKind::Text:
            inputs[field.text] = std::string(face.text(field.text));
            break;
        case InputKind::Flag:
            if (field.flag == Flag::UseMeasurements)
                inputs.measurements = face.useMeasurements();
            else
                inputs.experimentalValues = face.experimentalValuesIndex();
            break;
        case InputKind::List:
            inputs.selectItem(field.list, face.listIndex(field.list), face.listText(field.list));
            break;
        }
    }
    return inputs;
}

void PutInputs(CalculatorFace& face, const CalculatorRecord& inputs)
{
    for (const InputField& field : InputFields()) {
        switch (field.kind) {
        case InputKind::Text:
            face.setText(field.text, inputs[field.text]);
            break;
        case InputKind::Flag:
            if (field.flag == Flag::UseMeasurements)
                face.setUseMeasurements(inputs.measurements);
            else
                face.setExperimentalValuesIndex(inputs.experimentalValues);
            break;
        case InputKind::List:
            face.selectListItem(field.list, inputs.listIndex(field.list),
                                inputs.shownListText(field.list));
            break;
        }
    }
}

void PutState(CalculatorFace& face, const CalculatorRecord& state)
{
    for (int field = 0; field < CalculatorRecord::TextFieldCount; ++field)
        face.setText(static_cast<TextField>(field), state[static_cast<TextField>(field)]);
    PutInputs(face, state);
    face.setRiskFontColour(state.riskColour);
    face.setRiskFontBold(state.riskBold);
    face.setStatusColour(state.statusColour);
    face.setStatusSimpleText(state.statusSimpleText);
    face.setPanelText(0, state.panels[0]);
    face.setPanelText(1, state.panels[1]);
}

} // namespace lightning
