#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/RiskModel.h"
#include "report/Drawing.h"
#include "report/ReportData.h"

namespace lightning {

// The one description of a report, which each format writes out: HTML,
// Markdown, and the window's printed page. Texts are plain UTF-8 as the
// user typed them; each writer escapes them for its format.
struct ReportCell {
    std::string text;
    std::optional<Colour> colour; // the window's colour of this figure
    bool figure = false;          // a text the window shows, blanks and all
};

enum class BlockKind {
    Title,     // the report's title
    Heading,   // a section
    Paragraph, // running text; line breaks kept
    Table,     // rows of cells, the first row a header
    Code,      // lines in a fixed-width font, as the command line prints them
    Picture,   // an SVG picture with its caption
};

struct ReportBlock {
    BlockKind kind;
    std::string text; // title, heading, paragraph, code (lines), picture caption
    std::optional<Colour> colour = {};          // paragraph
    std::vector<std::vector<ReportCell>> rows = {}; // table
    Drawing picture = {};                       // picture
    std::string name = {};                      // picture: "activity" or "choices"
};

struct ReportMeta {
    std::string date;    // "2026-12-16"
    std::string version; // "1.0.0"
};

struct ReportDocument {
    std::string title; // for the page's title: "Lightning risk assessment: Warehouse 7"
    std::vector<ReportBlock> blocks;
};

ReportDocument ComposeReport(const ReportData& data, const ReportMeta& meta);

// Today's date in the local time zone and this program's version.
ReportMeta ReportMetaNow();

// What the figures rest on: the x87 unit, and the last bit that can differ
// between processor models. The report and the window's About say it.
std::string_view PrecisionText();

// What a figure's colour is on paper: "#008000" for Colour::Green; the
// window's text colours are black.
std::string_view ColourHex(Colour colour);

// A colour as the report says it: "green" for Colour::Green, "the usual
// text colour (black)" for the window's text colours.
std::string_view ColourWords(Colour colour);

} // namespace lightning
