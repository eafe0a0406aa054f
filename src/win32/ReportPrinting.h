#pragma once

// The report on paper on Windows: the same blocks the Linux window prints
// with Qt, laid out on pages and painted with the system's own drawing
// calls, so that on a PDF printer its texts, the pictures' labels too,
// stay text. Windows only.

#include <windows.h>

#include <memory>
#include <string>
#include <type_traits>

#include "report/ReportDocument.h"

namespace lightning::win32 {

// A page of the device, in its own pixels: the sheet and what of it the
// device prints. The device's origin is the printable part's top left
// corner, so the sheet may begin left of and above it.
struct PageFrame {
    int dpiX = 96;
    int dpiY = 96;
    RECT sheet{};     // the whole sheet
    RECT printable{}; // what the device can print on
};

// A printer's page as its driver reports it.
PageFrame PrinterFrame(HDC printer);

// Where the pages go: each is begun, painted on the context it returns
// and ended, in order. Either may throw to stop the printing.
class PageTarget {
public:
    virtual ~PageTarget() = default;
    virtual HDC beginPage() = 0;
    virtual void endPage() = 0;
};

// Lays the report out on pages of `frame` and paints them onto `target`:
// margins, fonts and the tables' layout as the Linux window prints them,
// a page number at the foot of each page. Texts are measured on
// `measure`, a context of the device's (or of one that measures alike).
// Returns the number of pages.
int PaintReportPages(const ReportDocument& report, HDC measure, const PageFrame& frame, PageTarget& target);

// A printer's context, deleted when it goes.
struct PrinterContextDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
using PrinterContext = std::unique_ptr<std::remove_pointer_t<HDC>, PrinterContextDeleter>;

// Whether the system has a printer to choose, of its own or shared.
bool AnyPrinter();

// The printer chosen in the system's print dialog, with its settings;
// none when cancelled. `toFile`, when given, tells whether its "Print to
// file" was ticked: the caller then asks for the file's name. Throws
// std::runtime_error without a printer or when the dialog fails.
PrinterContext ChoosePrinter(HWND owner, bool* toFile = nullptr);

// Prints the report on `printer` as one job named by its title, into the
// file `output` when one is named. Throws std::runtime_error with the
// system's reason when the job cannot be started or a page fails; a failed
// job is taken back from the queue.
void PrintReport(const ReportDocument& report, HDC printer, const std::string& output = {});

} // namespace lightning::win32
