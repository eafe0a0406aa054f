// The printed report painted onto enhanced metafile pages, one a page, and
// read back record by record: what a printer would be sent, without a
// printer (a fresh Wine prefix has none) and without a display.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "calculator/CalculatorRecord.h"
#include "numtext/RegionalMarks.h"
#include "platform/windows/WideText.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "win32/ReportPrinting.h"

namespace {

using lightning::BlockKind;
using lightning::ReportDocument;
using lightning::windows::Utf8;
using lightning::win32::PageFrame;

// One text the page was sent: where it stands and whether it was turned.
struct PaintedText {
    std::string text;
    POINT at;
    int escapement;
};

struct PaintedPage {
    std::vector<PaintedText> texts;
    RECTL bounds; // of everything painted, in the device's pixels
};

// Pages recorded as metafiles, against a memory context of its own.
class MetafilePages final : public lightning::win32::PageTarget {
public:
    MetafilePages() : reference_(CreateCompatibleDC(nullptr)) {}
    MetafilePages(const MetafilePages&) = delete;
    MetafilePages& operator=(const MetafilePages&) = delete;
    ~MetafilePages() override
    {
        for (HENHMETAFILE page : pages_)
            DeleteEnhMetaFile(page);
        if (recording_ != nullptr)
            DeleteEnhMetaFile(CloseEnhMetaFile(recording_));
        DeleteDC(reference_);
    }

    HDC reference() const { return reference_; }

    HDC beginPage() override
    {
        recording_ = CreateEnhMetaFileW(reference_, nullptr, nullptr, L"lightning-risk test\0page\0");
        if (recording_ == nullptr)
            throw std::runtime_error("no metafile");
        return recording_;
    }

    void endPage() override
    {
        pages_.push_back(CloseEnhMetaFile(recording_));
        recording_ = nullptr;
    }

    std::vector<PaintedPage> read() const
    {
        std::vector<PaintedPage> pages;
        for (HENHMETAFILE page : pages_) {
            Reading reading;
            EnumEnhMetaFile(nullptr, page, Record, &reading, nullptr);
            ENHMETAHEADER header{};
            GetEnhMetaFileHeader(page, sizeof header, &header);
            pages.push_back({reading.texts, header.rclBounds});
        }
        return pages;
    }

private:
    struct Reading {
        std::vector<PaintedText> texts;
        std::map<DWORD, int> fontEscapement; // by the metafile's object number
        int escapement = 0;                  // of the font selected now
    };

    static int CALLBACK Record(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
    {
        auto& reading = *reinterpret_cast<Reading*>(data);
        const auto* bytes = reinterpret_cast<const BYTE*>(record);
        switch (record->iType) {
        case EMR_EXTCREATEFONTINDIRECTW: {
            const auto* font = reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record);
            reading.fontEscapement[font->ihFont] = font->elfw.elfLogFont.lfEscapement;
            break;
        }
        case EMR_SELECTOBJECT: {
            const auto* select = reinterpret_cast<const EMRSELECTOBJECT*>(record);
            if (const auto found = reading.fontEscapement.find(select->ihObject); found != reading.fontEscapement.end())
                reading.escapement = found->second;
            else if ((select->ihObject & 0x80000000u) != 0 && select->ihObject != (0x80000000u | NULL_PEN) &&
                     select->ihObject != (0x80000000u | NULL_BRUSH))
                reading.escapement = 0; // a stock font
            break;
        }
        case EMR_EXTTEXTOUTW: {
            const auto* text = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
            const auto* characters = reinterpret_cast<const wchar_t*>(bytes + text->emrtext.offString);
            reading.texts.push_back({Utf8(std::wstring(characters, text->emrtext.nChars)),
                                     {text->emrtext.ptlReference.x, text->emrtext.ptlReference.y},
                                     reading.escapement});
            break;
        }
        default:
            break;
        }
        return 1;
    }

    HDC reference_;
    HDC recording_ = nullptr;
    std::vector<HENHMETAFILE> pages_;
};

// An A4 sheet at `dpi`, all of it printable.
PageFrame A4(int dpi)
{
    PageFrame frame;
    frame.dpiX = frame.dpiY = dpi;
    frame.sheet = {0, 0, dpi * 210 * 100 / 2540, dpi * 297 * 100 / 2540};
    frame.printable = frame.sheet;
    return frame;
}

ReportDocument Report(const lightning::AssessmentDetails& details, const std::string& thunderDays = "30")
{
    const lightning::RegionalMarks marks{".", ","};
    lightning::CalculatorRecord inputs = lightning::CalculatorRecord::AtStart(marks);
    inputs.setText(lightning::TextField::ThunderDays, thunderDays);
    inputs.setText(lightning::TextField::Length, "10");
    inputs.setText(lightning::TextField::Width, "10");
    inputs.setText(lightning::TextField::Height, "5");
    return lightning::ComposeReport(lightning::BuildReportData(inputs, marks, details), {"2026-12-16", "1.0.0"});
}

struct Painted {
    int count = 0;
    std::vector<PaintedPage> pages;
};

Painted Paint(const ReportDocument& report, const PageFrame& frame)
{
    MetafilePages target;
    Painted painted;
    painted.count = lightning::win32::PaintReportPages(report, target.reference(), frame, target);
    painted.pages = target.read();
    return painted;
}

std::vector<PaintedText> AllTexts(const Painted& painted)
{
    std::vector<PaintedText> texts;
    for (const PaintedPage& page : painted.pages)
        texts.insert(texts.end(), page.texts.begin(), page.texts.end());
    return texts;
}

// The texts the report must show whole and in its order: its title and
// headings, every figure of its tables, every label of its pictures.
std::vector<std::string> WholeTexts(const ReportDocument& report, bool withTitle = true)
{
    std::vector<std::string> texts;
    for (const lightning::ReportBlock& block : report.blocks) {
        switch (block.kind) {
        case BlockKind::Title:
            if (withTitle)
                texts.push_back(block.text);
            break;
        case BlockKind::Heading:
            texts.push_back(block.text);
            break;
        case BlockKind::Table:
            for (const auto& row : block.rows) {
                for (const lightning::ReportCell& cell : row) {
                    if (cell.figure && !cell.text.empty())
                        texts.push_back(cell.text);
                }
            }
            break;
        case BlockKind::Picture:
            for (const lightning::Shape& shape : block.picture.shapes) {
                if (shape.kind == lightning::ShapeKind::Text)
                    texts.push_back(shape.text);
            }
            break;
        case BlockKind::Paragraph:
        case BlockKind::Code:
            break;
        }
    }
    return texts;
}

// Each of `wanted` as a text of its own, in that order; the first missing
// one, or empty.
std::string FirstMissing(const std::vector<std::string>& wanted, const std::vector<PaintedText>& painted)
{
    std::size_t at = 0;
    for (const std::string& text : wanted) {
        while (at < painted.size() && painted[at].text != text)
            ++at;
        if (at == painted.size())
            return text.empty() ? "(empty)" : text;
        ++at;
    }
    return {};
}

void ExpectOnThePage(const Painted& painted, const PageFrame& frame)
{
    ASSERT_EQ(painted.pages.size(), static_cast<std::size_t>(painted.count));
    for (std::size_t index = 0; index < painted.pages.size(); ++index) {
        const PaintedPage& page = painted.pages[index];
        // rclBounds is inclusive.
        EXPECT_GE(page.bounds.left, frame.printable.left) << "page " << index + 1;
        EXPECT_GE(page.bounds.top, frame.printable.top) << "page " << index + 1;
        EXPECT_LT(page.bounds.right, frame.printable.right) << "page " << index + 1;
        EXPECT_LT(page.bounds.bottom, frame.printable.bottom) << "page " << index + 1;
        for (const PaintedText& text : page.texts) {
            EXPECT_TRUE(text.at.x >= frame.printable.left && text.at.x < frame.printable.right &&
                        text.at.y >= frame.printable.top && text.at.y < frame.printable.bottom)
                << text.text << " at " << text.at.x << ", " << text.at.y;
        }
        // Its number of all, at its foot.
        const std::string number =
            "page " + std::to_string(index + 1) + " of " + std::to_string(painted.pages.size());
        EXPECT_TRUE(std::ranges::any_of(page.texts, [&](const PaintedText& text) { return text.text == number; }))
            << number;
    }
}

class ReportPrintingAtResolution : public testing::TestWithParam<int> {};

TEST_P(ReportPrintingAtResolution, TheWorkedExampleShowsItsTitleFiguresAndLabelsInOrderOnThePage)
{
    const ReportDocument report = Report({});
    const PageFrame frame = A4(GetParam());
    const Painted painted = Paint(report, frame);
    ASSERT_GE(painted.count, 1);
    ExpectOnThePage(painted, frame);
    const std::vector<PaintedText> texts = AllTexts(painted);
    const std::vector<std::string> wanted = WholeTexts(report);
    ASSERT_FALSE(wanted.empty());
    EXPECT_EQ(FirstMissing(wanted, texts), "");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, report.blocks.front().text) << "the title comes first";

    // The pictures' upward labels, and only they, are turned a quarter left.
    std::vector<std::string> upward;
    for (const lightning::ReportBlock& block : report.blocks) {
        for (const lightning::Shape& shape : block.picture.shapes) {
            if (shape.kind == lightning::ShapeKind::Text && shape.upward)
                upward.push_back(shape.text);
        }
    }
    std::vector<std::string> turned;
    for (const PaintedText& text : texts) {
        if (text.escapement == 900)
            turned.push_back(text.text);
        else
            EXPECT_EQ(text.escapement, 0) << text.text;
    }
    EXPECT_FALSE(upward.empty());
    EXPECT_EQ(turned, upward);
}

INSTANTIATE_TEST_SUITE_P(Printers, ReportPrintingAtResolution, testing::Values(96, 300, 600));

// Typed details that do not fit one page: the report goes on over more,
// every line of the notes shown in its order, each page numbered of all.
TEST(ReportPrinting, LongNotesGoOnOverMorePages)
{
    lightning::AssessmentDetails details;
    details.building = "Warehouse 7";
    std::vector<std::string> lines;
    for (int line = 1; line <= 150; ++line) {
        lines.push_back("Note " + std::to_string(line) + ": the roof was looked at from the north side.");
        details.notes += lines.back() + "\n";
    }
    const ReportDocument report = Report(details);
    const PageFrame frame = A4(300);
    const Painted painted = Paint(report, frame);
    const Painted shorter = Paint(Report({}), frame);
    EXPECT_GT(painted.count, shorter.count);
    ExpectOnThePage(painted, frame);
    EXPECT_EQ(FirstMissing(lines, AllTexts(painted)), "");
    EXPECT_EQ(FirstMissing(WholeTexts(report), AllTexts(painted)), "");

    // No page ends in a heading, which begins the next page with its text.
    std::vector<std::string> headings;
    for (const lightning::ReportBlock& block : report.blocks) {
        if (block.kind == BlockKind::Heading)
            headings.push_back(block.text);
    }
    const int foot = frame.sheet.bottom - (36 + 16) * 300 / 72;
    for (std::size_t index = 0; index + 1 < painted.pages.size(); ++index) {
        std::string last;
        for (const PaintedText& text : painted.pages[index].texts) {
            if (text.at.y < foot && text.escapement == 0)
                last = text.text;
        }
        EXPECT_EQ(std::ranges::find(headings, last), headings.end()) << "page " << index + 1 << " ends in " << last;
    }
}

// A context that is no printer takes no print job: the reason is told, and
// nothing is painted.
TEST(ReportPrinting, AJobThePrinterRefusesIsAnError)
{
    HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_NE(memory, nullptr);
    try {
        lightning::win32::PrintReport(Report({}), memory);
        ADD_FAILURE() << "printed on a memory context";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("The report cannot be printed: ", 0), 0u) << error.what();
    }
    DeleteDC(memory);
}

// A name of thousands of letters without a space breaks anywhere rather
// than run off the page, and nothing of it is lost.
TEST(ReportPrinting, AnUnbrokenLongNameBreaksWithinThePage)
{
    lightning::AssessmentDetails details;
    details.building = std::string(3000, 'W') + "\xc3\x9c"; // ends in a letter beyond ASCII
    const ReportDocument report = Report(details);
    const PageFrame frame = A4(300);
    const Painted painted = Paint(report, frame);
    ExpectOnThePage(painted, frame);
    // The texts above each page's foot, which repeats the title shortened.
    std::vector<PaintedText> texts;
    const int foot = frame.sheet.bottom - (36 + 16) * 300 / 72;
    for (const PaintedText& text : AllTexts(painted)) {
        if (text.at.y < foot)
            texts.push_back(text);
    }
    // The title's lines, one after another, are the title but for the
    // blanks where its lines break.
    const auto withoutBlanks = [](std::string text) {
        std::erase(text, ' ');
        return text;
    };
    const std::string whole = withoutBlanks(report.blocks.front().text);
    std::string title;
    for (const PaintedText& text : texts) {
        if (title.size() >= whole.size())
            break;
        title += withoutBlanks(text.text);
    }
    EXPECT_EQ(title, whole);
    EXPECT_EQ(FirstMissing(WholeTexts(report, false), texts), "");
}

// A page too small for anything is refused with a message, not painted.
TEST(ReportPrinting, APageTooSmallIsRefused)
{
    PageFrame frame = A4(96);
    frame.printable = frame.sheet = {0, 0, 120, 160};
    MetafilePages target;
    EXPECT_THROW(lightning::win32::PaintReportPages(Report({}), target.reference(), frame, target),
                 std::runtime_error);
    EXPECT_TRUE(target.read().empty());
}

} // namespace
