#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "report/ReportDocument.h"

namespace lightning {

// One self-contained HTML file: the pictures inline as SVG, a style sheet
// for screen and print (A4 or Letter), nothing fetched. It is well-formed
// XML, so any XML tool reads it too. Typed texts appear as typed, never as
// markup.
std::string WriteReportHtml(const ReportDocument& document);

// Markdown (CommonMark with pipe tables) that shows each picture from the
// file that `pictureFile(name)` names beside it: "report-activity.svg" for
// "activity", its bytes percent-encoded in the link so that any file name
// resolves to that file. Typed texts are escaped so that they show
// literally.
std::string WriteReportMarkdown(const ReportDocument& document,
                                const std::function<std::string(std::string_view name)>& pictureFile);

// A text as Markdown shows it literally: every character that could start
// markup escaped, blanks at the ends of a line kept as references.
std::string MarkdownText(std::string_view text);

} // namespace lightning
