// Random bytes as an assessment file. Each is read; one that is accepted is
// written back, read again and compared, and one input in eight is also
// made into a report whose HTML is checked for markup the writer never
// emits and for raw control characters.
//
// What fails a run: a crash, any sanitizer report, an exception other than
// AssessmentError from the reader, an accepted file the writer refuses for
// any reason but the size (a compact file near 1 MiB may grow past it
// when written with indentation and results), a written file that reads
// back as another assessment, or a report holding foreign markup or
// control characters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator/Assessment.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportWriters.h"

namespace {

using namespace lightning;

[[noreturn]] void Fail()
{
    __builtin_trap();
}

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

bool Letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Every tag the HTML writer and the SVG pictures emit, and every attribute
// they give one; "data-" attributes describe the pictures' values.
constexpr std::string_view Tags[] = {"!DOCTYPE", "html", "head", "meta", "title", "style", "body", "h1",
                                     "h2", "p", "table", "tr", "th", "td", "pre", "figure", "figcaption",
                                     "svg", "rect", "line", "polyline", "circle", "text"};
constexpr std::string_view Attributes[] = {
    "xmlns", "lang", "charset", "name", "content", "class", "style", "version", "baseProfile",
    "width", "height", "viewBox", "font-family", "font-size", "font-weight", "fill", "stroke",
    "stroke-width", "stroke-dasharray", "text-anchor", "transform", "x", "y", "x1", "y1", "x2", "y2",
    "points", "cx", "cy", "r"};

template <std::size_t N>
bool Listed(const std::string_view (&list)[N], std::string_view name)
{
    for (const std::string_view item : list)
        if (item == name)
            return true;
    return false;
}

// No raw control character but a line break (and a tab, which a typed
// text keeps) reaches a report.
void CheckNoControl(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F)
            Fail();
    }
}

// Walks the HTML tag by tag: each '<' opens a tag the writer emits, whose
// attributes are all the writer's, each with a quoted value; text between
// tags holds no '>' (a typed one is escaped).
void CheckHtml(std::string_view html)
{
    CheckNoControl(html);
    std::size_t at = 0;
    while (at < html.size()) {
        const std::size_t open = html.find('<', at);
        if (html.substr(at, open == std::string_view::npos ? std::string_view::npos : open - at).find('>') !=
            std::string_view::npos)
            Fail();
        if (open == std::string_view::npos)
            break;
        std::size_t i = open + 1;
        if (i < html.size() && html[i] == '/')
            ++i;
        const std::size_t nameStart = i;
        if (i < html.size() && html[i] == '!')
            ++i;
        while (i < html.size() && Letter(html[i]))
            ++i;
        if (!Listed(Tags, html.substr(nameStart, i - nameStart)))
            Fail();
        if (html.substr(nameStart, i - nameStart) == "!DOCTYPE") {
            if (!StartsWith(html.substr(i), " html>"))
                Fail();
            at = i + 6;
            continue;
        }
        while (true) {
            while (i < html.size() && html[i] == ' ')
                ++i;
            if (i >= html.size())
                Fail();
            if (html[i] == '>' || StartsWith(html.substr(i), "/>")) {
                at = i + (html[i] == '>' ? 1 : 2);
                break;
            }
            const std::size_t attributeStart = i;
            while (i < html.size() && Letter(html[i]))
                ++i;
            const std::string_view attribute = html.substr(attributeStart, i - attributeStart);
            if (!Listed(Attributes, attribute) && !(StartsWith(attribute, "data-") && attribute.size() > 5))
                Fail();
            if (!StartsWith(html.substr(i), "=\""))
                Fail();
            const std::size_t close = html.find('"', i + 2);
            if (close == std::string_view::npos)
                Fail();
            const std::string_view value = html.substr(i + 2, close - i - 2);
            if (value.find('<') != std::string_view::npos || value.find('>') != std::string_view::npos)
                Fail();
            i = close + 1;
        }
    }
}

// One input in eight, picked by its bytes (FNV-1a), so a run repeats. The
// top bits: the low ones of this hash depend on the low bits of each byte
// only.
bool Reported(std::string_view text)
{
    std::uint32_t hash = 2166136261u;
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    return hash >> 29 == 0;
}

void CheckSame(const Assessment& a, const Assessment& b)
{
    if (!(a.marks == b.marks) || !(a.inputs == b.inputs) || !(a.details == b.details) || a.computed != b.computed)
        Fail();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Assessment first;
    try {
        first = ReadAssessment(text);
    } catch (const AssessmentError&) {
        return 0; // the answer to most inputs
    }

    std::string written;
    try {
        written = WriteAssessment(first);
    } catch (const AssessmentError& error) {
        if (!StartsWith(error.what(), "not saved: the file is larger than"))
            Fail();
        return 0;
    }
    try {
        CheckSame(first, ReadAssessment(written));
    } catch (const AssessmentError&) {
        Fail();
    }

    if (!Reported(text))
        return 0;
    const ReportData report = BuildReportData(first.inputs, first.marks, first.details);
    const ReportDocument document = ComposeReport(report, ReportMeta{"2026-12-16", "1.0.0"});
    CheckHtml(WriteReportHtml(document));
    const std::string markdown =
        WriteReportMarkdown(document, [](std::string_view name) { return "report-" + std::string(name) + ".svg"; });
    CheckNoControl(markdown);
    return 0;
}
