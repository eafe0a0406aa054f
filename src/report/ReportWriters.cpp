/*
 * Turns a composed report into one HTML page or one Markdown text. Both writers walk the
 * document's blocks in order, append to a single growing string and switch on the block's kind, so
 * a new kind needs a case in both. Escaping takes place as a text is appended: XmlText() for HTML,
 * MarkdownText() for Markdown, and VisibleText() alone inside a code fence. Colours and the figure
 * mark reach the HTML only. Markdown leaves them out and links its pictures by a file name that
 * the caller supplies.
 */
#include "report/ReportWriters.h"

#include <algorithm>

#include "report/Svg.h"

namespace lightning {

namespace {

// Goes into the page unescaped, and the page is to parse as XML, so this text must stay free of
// "<" and "&". The pre-wrap rules carry content: without them a browser would fold the line breaks
// of paragraphs and the runs of blanks in figures and code.
constexpr std::string_view StyleSheet = R"css(
body { font-family: "DejaVu Sans", Verdana, Arial, sans-serif; font-size: 10.5pt; color: #000; background: #fff;
       max-width: 190mm; margin: 1.5em auto; padding: 0 1em; line-height: 1.35; }
h1 { font-size: 17pt; margin: 0 0 .6em; }
h2 { font-size: 12.5pt; border-bottom: 1px solid #999; margin: 1.4em 0 .5em; }
p { white-space: pre-wrap; margin: .4em 0; }
table { border-collapse: collapse; margin: .4em 0; }
th, td { border: 1px solid #bbb; padding: 2px 8px; text-align: left; vertical-align: top; }
th { background: #eee; }
td.figure { font-family: "DejaVu Sans Mono", Consolas, monospace; white-space: pre-wrap; }
h1, h2, p, th, td, figcaption { overflow-wrap: anywhere; word-break: break-word; }
pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 8pt; white-space: pre-wrap;
      overflow-wrap: anywhere; background: #f4f4f4; padding: .5em; border: 1px solid #ddd; }
figure { margin: .8em 0; break-inside: avoid; page-break-inside: avoid; }
figure svg { width: 100%; height: auto; }
figcaption { font-size: 9.5pt; color: #333; }
@page { size: auto; margin: 14mm; }
@media print {
  body { max-width: none; margin: 0; padding: 0; font-size: 9.5pt; }
  h1, h2 { break-after: avoid; page-break-after: avoid; }
  table, pre { break-inside: avoid; page-break-inside: avoid; }
}
)css";

// The result starts with a blank so that it can follow a tag's name directly: Colour::Green gives
// the attribute with "color: #008000". Without a colour it is empty and the tag stays bare.
std::string ColourStyle(const std::optional<Colour>& colour)
{
    if (!colour)
        return {};
    return " style=\"color: " + std::string(ColourHex(*colour)) + "\"";
}

// A file name as a link's destination that resolves to that very file:
// every byte but letters, digits and "-._~" percent-encoded. A line break,
// a blank or a bracket would end the link, a byte that is no UTF-8 would be
// changed on the way, and ":", "#" and "?" would make it another address.
std::string LinkTarget(std::string_view name)
{
    constexpr std::string_view Hex = "0123456789ABCDEF";
    std::string target;
    for (const char c : name) {
        // Unsigned, as a byte above 0x7F may be negative as a plain char, and the shift below
        // would then index outside Hex.
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (plain) {
            target += c;
        } else {
            // High half first: a blank, 0x20, becomes "%20", and the two UTF-8 bytes C3 A9 of "é"
            // become "%C3%A9".
            target += '%';
            target += Hex[byte >> 4];
            target += Hex[byte & 0xF];
        }
    }
    return target;
}

// Also true for an empty view, so the caller makes sure that three characters are there before it
// asks.
bool IsWww(std::string_view three)
{
    return std::ranges::all_of(three, [](char c) { return c == 'w' || c == 'W'; });
}

} // namespace

std::string WriteReportHtml(const ReportDocument& document)
{
    // The namespace and the closed meta elements let the same text be read as XML as well as HTML.
    std::string html = "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\">\n<head>\n"
                       "<meta charset=\"utf-8\"/>\n<meta name=\"viewport\" content=\"width=device-width\"/>\n"
                       "<title>";
    html += XmlText(document.title);
    html += "</title>\n<style>";
    html += StyleSheet;
    html += "</style>\n</head>\n<body>\n";
    for (const ReportBlock& block : document.blocks) {
        switch (block.kind) {
        case BlockKind::Title:
            Append(html, "<h1>", XmlText(block.text), "</h1>\n");
            break;
        case BlockKind::Heading:
            Append(html, "<h2>", XmlText(block.text), "</h2>\n");
            break;
        case BlockKind::Paragraph:
            Append(html, "<p", ColourStyle(block.colour), ">", XmlText(block.text), "</p>\n");
            break;
        case BlockKind::Table: {
            html += "<table>\n";
            // Holds for the first row alone; it is cleared at the end of the row, so all cells of
            // that row get the header tag.
            bool header = true;
            for (const auto& row : block.rows) {
                html += "<tr>";
                for (const ReportCell& cell : row) {
                    const char* tag = header ? "th" : "td";
                    html += '<';
                    html += tag;
                    if (cell.figure)
                        html += " class=\"figure\"";
                    html += ColourStyle(cell.colour);
                    html += '>';
                    html += XmlText(cell.text);
                    html += "</";
                    html += tag;
                    html += '>';
                }
                html += "</tr>\n";
                header = false;
            }
            html += "</table>\n";
            break;
        }
        case BlockKind::Code:
            Append(html, "<pre>", XmlText(block.text), "</pre>\n");
            break;
        case BlockKind::Picture:
            html += "<figure>\n";
            // Already markup, so it goes in as it is; escaping it would show the picture's source
            // instead of the picture.
            html += DrawingSvg(block.picture);
            Append(html, "<figcaption>", XmlText(block.text), "</figcaption>\n</figure>\n");
            break;
        }
    }
    html += "</body>\n</html>\n";
    return html;
}

// Takes the text line by line and splits each line into leading blanks, body and trailing blanks.
// The blanks become character references and the body is escaped character by character. An empty
// text gives an empty result.
std::string MarkdownText(std::string_view typed)
{
    // Must come before the escaping, so that the backslash it writes for a control character is
    // escaped too: the byte 0x01 becomes "\x01", then "\\x01", which a viewer shows as "\x01". The
    // view below points into this string, which has to outlive the loop.
    const std::string visible = VisibleText(typed);
    std::string_view text = visible;
    // The lines of a text are escaped one by one: markup that a line can
    // start with is only markup at its start.
    std::string markdown;
    bool first = true;
    while (true) {
        // Without a further line break find() gives npos, and the minimum makes that the size,
        // which marks the last line. A text ending in a line break takes one more turn with an
        // empty line.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        // Two blanks before a line break make it a hard one; a bare line break would be shown as a
        // blank.
        if (!first)
            markdown += "  \n";
        first = false;

        std::size_t lead = 0;
        while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t'))
            ++lead;
        // Stops at the leading blanks, so a line of nothing but blanks is written once and its
        // body is empty.
        std::size_t trail = line.size();
        while (trail > lead && (line[trail - 1] == ' ' || line[trail - 1] == '\t'))
            --trail;
        const auto blank = [](char c) { return c == ' ' ? std::string("&#32;") : std::string("&#9;"); };
        for (std::size_t i = 0; i < lead; ++i)
            markdown += blank(line[i]);

        const std::string_view body = line.substr(lead, trail - lead);
        // The length of the digits the body starts with, to find the mark of a numbered item. In
        // "12. x" it is 2 and the dot at index 2 gets a backslash; in "1.5" the dot is followed by
        // a digit and stays bare.
        std::size_t digits = 0;
        while (digits < body.size() && body[digits] >= '0' && body[digits] <= '9')
            ++digits;
        for (std::size_t i = 0; i < body.size(); ++i) {
            const char c = body[i];
            const bool always = std::string_view("\\`*_[]<>&|~!").find(c) != std::string_view::npos;
            // A heading, list item or rule starts with its mark and a blank
            // (or the line's end), or repeats the mark: "# ", "- ", "1. ", "---".
            const char next = i + 1 < body.size() ? body[i + 1] : ' ';
            const bool opens = next == ' ' || next == '\t' || next == c;
            // "- 5" gets a backslash and "-5" does not. For "---" the first mark is enough, since
            // the two left no longer make a rule.
            const bool atStart = i == 0 && opens && std::string_view("#+-=").find(c) != std::string_view::npos;
            const bool listMark = i == digits && digits > 0 && (c == '.' || c == ')') && (next == ' ' || next == '\t');
            // Viewers that link bare addresses ("https://", "www.") link
            // only what they find unescaped; a typed address stays text.
            const bool scheme = c == ':' && body.substr(i + 1, 2) == "//";
            // The test of i comes first, as substr() would otherwise start before the body.
            const bool www = c == '.' && i >= 3 && IsWww(body.substr(i - 3, 3));
            if (always || atStart || listMark || scheme || www)
                markdown += '\\';
            // An e-mail address is found in the text as rendered, escapes
            // and all; an invisible word joiner before its "@" breaks it.
            if (c == '@')
                markdown += "\u2060";
            markdown += c;
        }
        for (std::size_t i = trail; i < line.size(); ++i)
            markdown += blank(line[i]);
        if (end == text.size())
            break;
        text.remove_prefix(end + 1);
    }
    return markdown;
}

// Each block ends with an empty line, without which the next one could be read as its
// continuation. `pictureFile` is called once for each picture block, so it must hold a function if
// the document has one.
std::string WriteReportMarkdown(const ReportDocument& document,
                                const std::function<std::string(std::string_view name)>& pictureFile)
{
    std::string markdown;
    for (const ReportBlock& block : document.blocks) {
        switch (block.kind) {
        case BlockKind::Title:
            Append(markdown, "# ", MarkdownText(block.text), "\n\n");
            break;
        case BlockKind::Heading:
            Append(markdown, "## ", MarkdownText(block.text), "\n\n");
            break;
        case BlockKind::Paragraph:
            markdown += MarkdownText(block.text) + "\n\n";
            break;
        case BlockKind::Table: {
            bool header = true;
            for (const auto& row : block.rows) {
                markdown += '|';
                for (const ReportCell& cell : row) {
                    // A table row is a single line, so line breaks become blanks before the
                    // escaping; MarkdownText() would turn them into hard breaks and cut the row in
                    // two.
                    std::string text = cell.text;
                    std::replace(text.begin(), text.end(), '\n', ' ');
                    markdown += ' ' + MarkdownText(text) + " |";
                }
                markdown += '\n';
                if (header) {
                    markdown += '|';
                    // Pipe tables need this row right below the header, with as many columns:
                    // three cells give "| --- | --- | --- |".
                    for (std::size_t i = 0; i < row.size(); ++i)
                        markdown += " --- |";
                    markdown += '\n';
                }
                header = false;
            }
            markdown += '\n';
            break;
        }
        case BlockKind::Code: {
            // A fence longer than any run of backticks inside.
            std::size_t longest = 0, run = 0;
            for (const char c : block.text) {
                run = c == '`' ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            // A run of three backticks inside gives a fence of four; a text without backticks gets
            // the usual three.
            const std::string fence(std::max<std::size_t>(3, longest + 1), '`');
            // No Markdown escapes here, as a fence shows backslashes as they are. VisibleText()
            // adds no backticks, so the length counted on the raw text still holds.
            const std::string text = VisibleText(block.text);
            markdown += fence + "text\n" + text;
            // The closing fence must start a line of its own.
            if (!text.empty() && text.back() != '\n')
                markdown += '\n';
            markdown += fence + "\n\n";
            break;
        }
        case BlockKind::Picture:
            // The caption serves as the picture's alternative text and again as the line shown
            // below it. Its brackets and asterisks are escaped, so they can end neither the link
            // nor the emphasis.
            Append(markdown, "![", MarkdownText(block.text), "](", LinkTarget(pictureFile(block.name)), ")\n\n");
            Append(markdown, "*", MarkdownText(block.text), "*\n\n");
            break;
        }
    }
    return markdown;
}

} // namespace lightning
