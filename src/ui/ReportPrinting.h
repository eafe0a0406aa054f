#pragma once

#include <memory>
#include <string>

#include <QByteArray>
#include <QString>

#include "report/ReportDocument.h"

class QPageLayout;
class QPagedPaintDevice;
class QPaintDevice;
class QTextDocument;

namespace lightning {

// The report as a Qt text document laid out for pages: the same blocks as
// the HTML, typed texts put in as plain text (never read as markup), the
// pictures painted from their drawings as vectors with text labels. The
// document refers to the report's drawings: `report` must outlive it.
// Laid out for `device`'s resolution, or in points without one.
std::unique_ptr<QTextDocument> ReportTextDocument(const ReportDocument& report, QPaintDevice* device = nullptr);

// Lays the report out on `device`'s pages and paints it there: a printer
// chosen in the print dialog, or a PDF writer.
void PaintReport(const ReportDocument& report, QPagedPaintDevice& device);

// The report as a PDF file's bytes, on A4, or on the pages of `layout` at
// `resolution` dots to the inch (what a print dialog chose).
QByteArray ReportPdf(const ReportDocument& report);
QByteArray ReportPdf(const ReportDocument& report, const QPageLayout& layout, int resolution);

// Writes the report to `path` (the file name's bytes, kept as they are),
// whole or not at all: HTML for a name ending in .html or .htm, else PDF.
// Throws WholeFileError.
void WriteReportFile(const std::string& path, const ReportDocument& report);

} // namespace lightning
