/*
 * Lays a report out into pages of text, box and picture items and paints them through GDI, on a
 * printer or on another context. PaintReportPages drives it: Fonts picks the faces, Layout takes
 * the blocks in order and fills the pages, the footers are added once the page count is known, and
 * PaintPage then draws each page on the context its PageTarget gives. Everything is placed in
 * pixels of the measuring context, so the frame, that context and the painted one must agree in
 * resolution. The items borrow font handles from Fonts and drawings from the report, so both must
 * outlive the painting. PrintReport wraps this in a print job, while ChoosePrinter and
 * PrinterFrame supply the context and the page's measures.
 */
#include "win32/ReportPrinting.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <cderr.h>
#include <commdlg.h>
#include <winspool.h>

#include "platform/windows/WideText.h"

namespace lightning::win32 {

namespace {

using windows::SystemMessage;
using windows::Wide;

// The fonts the Linux window prints in, first; a Windows machine seldom
// has them, and then its own: the first that has every character the
// report shows (the pictures' superscript minus and marks among them).
constexpr const wchar_t* TextFaces[] = {L"DejaVu Sans", L"Segoe UI", L"Arial"};
// FaceFor copies a name whole into LOGFONTW's 32 places, so a name added to either list may have
// at most 31 characters. Neither list may be empty, as the last entry is the fallback.
constexpr const wchar_t* FixedFaces[] = {L"DejaVu Sans Mono", L"Consolas", L"Courier New"};

// Sizes in points, as the Linux window prints them.
constexpr double BodyPoints = 8.5;
constexpr double TitlePoints = 15;
constexpr double HeadingPoints = 11;
constexpr double FixedPoints = 7.5;
constexpr double CaptionPoints = 7.5;
constexpr double FooterPoints = 7;
// Measured from the edges of the sheet, not of the printable area; Layout's constructor moves an
// edge inward where the printer cannot reach that far.
constexpr double MarginLeft = 40, MarginTop = 40, MarginRight = 40, MarginBottom = 36;
// Taken off the bottom of the content area, inside the margins, so body text stops this far above
// the bottom margin.
constexpr double FooterHeight = 16;
// Used on all four sides of a cell and converted with the horizontal resolution both times, so the
// heights in firstPieceHeight and placeRow must use px for it too.
constexpr double CellPadding = 2.5;
// Scaled to the device and then raised to at least one pixel: 6 pixels at 600 dpi, 1 at 96 dpi.
constexpr double CellBorder = 0.75;

constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF TableBorder = RGB(0xbb, 0xbb, 0xbb);
constexpr COLORREF HeaderShade = RGB(0xee, 0xee, 0xee);
constexpr COLORREF CodeShade = RGB(0xf4, 0xf4, 0xf4);
constexpr COLORREF FooterInk = RGB(0x55, 0x55, 0x55);

// "#rrggbb" as the system's colour; anything else is black.
COLORREF HexColour(std::string_view hex)
{
    // The length is checked first, so hex[0] is not read from an empty string and the loop below
    // sees exactly six digits.
    if (hex.size() != 7 || hex[0] != '#')
        return Black;
    unsigned value = 0;
    for (const char c : hex.substr(1)) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            return Black;
        // Each digit shifts the earlier ones up by four bits; six digits fill 24 bits, so the
        // value cannot overflow.
        value = value * 16 + digit;
    }
    // COLORREF keeps red in its lowest byte, the reverse of the written order: "#ff0000" is read
    // as 0xff0000 and returned as 0x0000ff.
    return RGB((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

// Halves go away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int Round(double value) { return static_cast<int>(std::lround(value)); }

// A drawing object of the system's, deleted when it goes.
class GdiObject {
public:
    // Null is accepted and means there is nothing to delete; the painting code relies on this for
    // shapes without a pen or a brush.
    explicit GdiObject(HGDIOBJ object) : object_(object) {}
    // A copy would delete the same handle a second time.
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    ~GdiObject()
    {
        if (object_ != nullptr)
            DeleteObject(object_);
    }
    HGDIOBJ get() const { return object_; }

private:
    HGDIOBJ object_;
};

// An object selected into a context for as long as this lives; made after
// the object, so that it is deselected before the object is deleted.
class Selection {
public:
    // SelectObject returns the object it replaces, which is kept to be put back. Several
    // selections in one scope are undone in reverse order, as C++ destroys locals that way.
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    // GDI does not delete a pen, brush or font properly while it is selected, so the old object
    // has to go back first.
    ~Selection() { SelectObject(dc_, old_); }

private:
    HDC dc_;
    HGDIOBJ old_;
};

bool SameFace(const wchar_t* a, const wchar_t* b)
{
    // An ordinal comparison without regard to case, so the user's language cannot change the
    // result; -1 means the strings end at their null.
    return CompareStringOrdinal(a, -1, b, -1, TRUE) == CSTR_EQUAL;
}

// The first of `faces` the system has (not one it puts in its place) with
// a glyph for each character of `characters`; else the one that lacks
// fewest (the system may borrow those from a font linked to it); else the
// last, whatever the system gives for it.
std::wstring FaceFor(HDC dc, std::span<const wchar_t* const> faces, const std::wstring& characters)
{
    std::wstring best = faces.back();
    // One more than can be missing, so the first face whose glyphs can be read replaces the
    // fallback even if it has none of the characters.
    auto fewest = static_cast<std::ptrdiff_t>(characters.size()) + 1;
    for (const wchar_t* face : faces) {
        LOGFONTW description{};
        description.lfHeight = -32;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_TT_PRECIS;
        std::wmemcpy(description.lfFaceName, face, std::wcslen(face) + 1);
        // Declared before the selection below, so each turn of the loop, also one left by
        // continue, deselects the font and then deletes it.
        const GdiObject font(CreateFontIndirectW(&description));
        if (font.get() == nullptr)
            continue;
        const Selection selected(dc, font.get());
        wchar_t given[LF_FACESIZE] = {};
        // CreateFontIndirectW succeeds for a face that is not installed and the mapper substitutes
        // another, so the name of the font really selected is what tells whether the system has
        // it.
        GetTextFaceW(dc, LF_FACESIZE, given);
        if (!SameFace(given, face))
            continue;
        std::vector<WORD> glyphs(characters.size());
        if (GetGlyphIndicesW(dc, characters.c_str(), static_cast<int>(characters.size()), glyphs.data(),
                             GGI_MARK_NONEXISTING_GLYPHS) == GDI_ERROR)
            continue;
        // GGI_MARK_NONEXISTING_GLYPHS writes 0xffff for a character without a glyph. CharactersOf
        // lists each character once, so a frequent one weighs no more than a rare one.
        const std::ptrdiff_t missing = std::ranges::count(glyphs, static_cast<WORD>(0xffff));
        if (missing == 0)
            return face;
        // Strictly fewer, so of two faces lacking equally many the one listed earlier is kept.
        if (missing < fewest) {
            fewest = missing;
            best = face;
        }
    }
    return best;
}

// Every character the report shows once, but the halves of those beyond
// the first plane, which the glyph check cannot take, and line breaks.
std::wstring CharactersOf(const ReportDocument& report)
{
    std::wstring all = Wide(report.title);
    for (const ReportBlock& block : report.blocks) {
        all += Wide(block.text);
        for (const auto& row : block.rows) {
            for (const ReportCell& cell : row)
                all += Wide(cell.text);
        }
        for (const Shape& shape : block.picture.shapes)
            all += Wide(shape.text);
    }
    // The ellipsis of a shortened title and the digits of the page numbers are printed without
    // being in the report, so they are added here. They also keep the list from being empty.
    all += L"\u2026 0123456789";
    // std::unique removes only neighbours that are equal, so the characters have to be sorted
    // first.
    std::ranges::sort(all);
    all.erase(std::unique(all.begin(), all.end()), all.end());
    std::erase_if(all, [](wchar_t c) { return c < 0x20 || (c >= 0xD800 && c <= 0xDFFF); });
    return all;
}

// The fonts of one printing, made once each and deleted at its end.
class Fonts {
public:
    Fonts(HDC dc, const ReportDocument& report)
    {
        // Both faces are chosen against the characters of the whole report, not only those printed
        // in each face, and stay the same for the whole printing.
        const std::wstring characters = CharactersOf(report);
        textFace_ = FaceFor(dc, TextFaces, characters);
        fixedFace_ = FaceFor(dc, FixedFaces, characters);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;
    ~Fonts()
    {
        // By now no context may have one of these fonts selected; the Selection objects around
        // each use see to that.
        for (const auto& [key, font] : fonts_)
            DeleteObject(font);
    }

    // `height` is the em's height in the device's pixels; `escapement` in
    // tenths of a degree, counterclockwise.
    HFONT get(bool fixed, int height, bool bold, int escapement = 0)
    {
        // A tiny drawing can round its text to 0 pixels, and a height of 0 would make GDI choose
        // its default size instead.
        height = std::max(height, 1);
        // The height is in whole pixels, so sizes that round to the same pixel share one font.
        const auto key = std::make_tuple(fixed, height, bold, escapement);
        if (const auto found = fonts_.find(key); found != fonts_.end())
            return found->second;
        LOGFONTW description{};
        // A negative height asks for the em's height, a positive one for the whole cell with its
        // internal leading. At 600 dpi, 8.5 points are 71 pixels, passed as -71.
        description.lfHeight = -height;
        description.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        description.lfEscapement = escapement;
        // Kept equal to the escapement, as GDI needs in its compatible graphics mode for turned
        // text.
        description.lfOrientation = escapement;
        description.lfCharSet = DEFAULT_CHARSET;
        // TrueType: it turns, and a PDF printer keeps it as text.
        description.lfOutPrecision = OUT_TT_PRECIS;
        description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        description.lfQuality = DEFAULT_QUALITY;
        description.lfPitchAndFamily = static_cast<BYTE>(fixed ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS);
        const std::wstring& face = fixed ? fixedFace_ : textFace_;
        std::wmemcpy(description.lfFaceName, face.c_str(), std::min<std::size_t>(face.size() + 1, LF_FACESIZE));
        HFONT font = CreateFontIndirectW(&description);
        if (font == nullptr)
            throw std::runtime_error("The report's font cannot be made: " + SystemMessage(GetLastError()));
        // From here the map owns the handle. Callers must not delete it, and it stays valid until
        // this object goes.
        fonts_.emplace(key, font);
        return font;
    }

private:
    std::wstring textFace_;
    std::wstring fixedFace_;
    // Keyed by fixed, pixel height, bold and escapement, in that order.
    std::map<std::tuple<bool, int, bool, int>, HFONT> fonts_;
};

struct LineMetrics {
    int height = 0;
};

// The step from one line's top to the next: the character cell plus the leading the font asks for
// between lines. It is at least 1, so lines always move down the page.
LineMetrics MetricsOf(HDC dc, HFONT font)
{
    const Selection selected(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return {std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading))};
}

// Measures in whatever font is selected, so the caller must have selected the right one. The
// length is passed along, so the text need not end in a null.
int WidthOf(HDC dc, std::wstring_view text)
{
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// One paragraph's lines within `width`: broken after the last space that
// fits, or anywhere in a word longer than the line (a building's name of
// thousands of letters), never between the halves of a character.
void WrapParagraph(HDC dc, std::wstring_view text, int width, std::vector<std::wstring>& lines)
{
    // An empty paragraph still gives one empty line; without it, blank lines in the text would
    // take no height.
    if (text.empty()) {
        lines.emplace_back();
        return;
    }
    while (!text.empty()) {
        int fit = 0;
        SIZE size{};
        // Sets `fit` to how many characters from the start fit the width. A width of zero or less
        // is measured as 1, so a very narrow column still gets its text, one character to a line.
        GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), std::max(width, 1), &fit, nullptr,
                              &size);
        const auto fits = static_cast<std::size_t>(std::max(fit, 0));
        if (fits >= text.size()) {
            lines.emplace_back(text);
            return;
        }
        std::size_t cut = 0;
        // One character more than fits is searched, since a space just past the edge is a good
        // break. In "abc def" with 3 fitting, the space at 3 is found, giving "abc" and then
        // "def".
        const std::size_t space = text.substr(0, fits + 1).find_last_of(L' ');
        std::size_t next = 0;
        // A space with only spaces before it is no break, as it would give a blank line. "
        // abcdef" with 4 fitting becomes "  ab" and "cdef".
        if (space != std::wstring_view::npos && text.substr(0, space).find_first_not_of(L' ') != std::wstring_view::npos) {
            cut = space;
            next = space;
            // The spaces at a break belong to neither line, so the next one does not begin
            // indented; if only spaces were left, no further line follows.
            while (next < text.size() && text[next] == L' ')
                ++next;
        } else {
            // At least one character is taken even if none fits, or the loop would not end.
            cut = std::max<std::size_t>(fits, 1);
            // The cut would part a surrogate pair: step back before it, or, when the pair starts
            // the line, take both halves so that the line is not empty.
            if (cut < text.size() && IsLowSurrogate(text[cut]))
                cut = cut > 1 ? cut - 1 : cut + 1;
            next = cut;
        }
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(next);
    }
}

// A text's lines: its own line breaks kept, each line wrapped in `width`.
std::vector<std::wstring> Wrap(HDC dc, HFONT font, const std::wstring& text, int width)
{
    const Selection selected(dc, font);
    std::vector<std::wstring> lines;
    std::wstring_view rest = text;
    // A line break at the very end gives a last empty line: "a\n" becomes "a" and "". The Code
    // block strips its trailing breaks for that reason.
    for (;;) {
        const std::size_t end = rest.find(L'\n');
        // Without a further break `end` is npos, and substr then takes all that is left.
        std::wstring_view line = rest.substr(0, end);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        WrapParagraph(dc, line, width, lines);
        if (end == std::wstring_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return lines;
}

// What a page holds, in painting order, in the device's pixels.
struct TextItem {
    // The left edge, also for text that ends at the right margin; its width is subtracted
    // beforehand.
    int x;
    int y; // the top of the line
    std::wstring text;
    // Borrowed from Fonts, not owned.
    HFONT font;
    COLORREF colour;
};

struct BoxItem {
    RECT rect;
    // No value means the inside is left unpainted, as in a table's ordinary cells.
    std::optional<COLORREF> fill;
    std::optional<COLORREF> border;
    int borderWidth;
};

struct PictureItem {
    // Points into the report's block; the drawing is not copied.
    const Drawing* drawing;
    RECT rect;
};

// One of the three; a plain struct rather than a variant, which GCC 12
// wrongly warns about when it holds a string.
struct Item {
    enum class Kind { Text, Box, Picture };
    // The constructors are left implicit so that a page takes a TextItem, BoxItem or PictureItem
    // directly in push_back.
    Item(TextItem item) : kind(Kind::Text), text(std::move(item)) {}
    Item(BoxItem item) : kind(Kind::Box), box(item) {}
    Item(PictureItem item) : kind(Kind::Picture), picture(item) {}

    // Tells which of the three members below holds the content; the other two keep their empty
    // defaults and must not be painted.
    Kind kind;
    TextItem text{0, 0, {}, nullptr, 0};
    BoxItem box{{}, std::nullopt, std::nullopt, 0};
    PictureItem picture{nullptr, {}};
};
using Page = std::vector<Item>;

// Places blocks from top to bottom with one cursor, y_, and starts a page when the next piece
// would pass bottom_. Blocks must be added in reading order, and the footers after the last of
// them. A piece too tall for any page is placed at a page's top regardless, which is what keeps
// the page breaks from repeating without end.
class Layout {
public:
    Layout(HDC dc, const PageFrame& frame, Fonts& fonts) : dc_(dc), frame_(frame), fonts_(fonts)
    {
        // Each edge is the margin or the printable area's edge, whichever lies further in. At 600
        // dpi a left margin of 40 points is 333 pixels from the sheet's edge.
        content_ = {std::max(frame.sheet.left + px(MarginLeft), frame.printable.left),
                    std::max(frame.sheet.top + py(MarginTop), frame.printable.top),
                    std::min(frame.sheet.right - px(MarginRight), frame.printable.right),
                    std::min(frame.sheet.bottom - py(MarginBottom), frame.printable.bottom)};
        // An inch wide and two inches high at the least, checked before anything is placed.
        if (content_.right - content_.left < px(72) || content_.bottom - content_.top < py(144))
            throw std::runtime_error("The printer's page is too small for the report.");
        bottom_ = content_.bottom - py(FooterHeight);
        // There is a page from the start, so page() has something to return before the first
        // block.
        newPage();
    }

    // `next` is the block that follows, or null for the last; only a heading looks at it.
    void add(const ReportBlock& block, const ReportBlock* next)
    {
        switch (block.kind) {
        case BlockKind::Title:
            textBlock(block.text, font(false, TitlePoints, true), Black, 0);
            break;
        case BlockKind::Heading: {
            HFONT heading = font(false, HeadingPoints, true);
            // Added before the check below, so the gap counts towards what has to fit.
            space(12);
            // A heading whose text would begin only on the next page begins
            // that page itself, rather than end its page alone.
            const std::vector<std::wstring> lines = Wrap(dc_, heading, Wide(block.text), width());
            const int needed = static_cast<int>(lines.size()) * MetricsOf(dc_, heading).height +
                               (next != nullptr ? firstPieceHeight(*next) : 0);
            // Example: with bottom_ at 6000 and y_ at 5850, a heading of 110 and a first piece of
            // 115 need 225, reach 6075 and so go to a new page.
            if (y_ + needed > bottom_ && !atTop())
                newPage();
            placeLines(lines, heading, Black, content_.left);
            break;
        }
        case BlockKind::Paragraph: {
            const bool coloured = block.colour.has_value();
            // A paragraph with a colour is also set bold, by the font chosen in the next line.
            const COLORREF ink = coloured ? HexColour(ColourHex(*block.colour)) : Black;
            textBlock(block.text, font(false, BodyPoints, coloured), ink, 4);
            break;
        }
        case BlockKind::Table:
            space(4);
            table(block);
            break;
        case BlockKind::Code: {
            std::string text = block.text;
            while (!text.empty() && text.back() == '\n')
                text.pop_back();
            textBlock(text, font(true, FixedPoints, false), Black, 4, CodeShade);
            break;
        }
        case BlockKind::Picture: {
            space(6);
            // The size comes back as a rectangle at the origin, so right is the width and bottom
            // the height.
            const RECT size = pictureSize(block.picture);
            // Must come before page() and y_ are read, as it may start a new page and change both.
            ensure(size.bottom);
            page().push_back(PictureItem{&block.picture, {content_.left, y_, content_.left + size.right, y_ + size.bottom}});
            y_ += size.bottom;
            textBlock(block.text, font(false, CaptionPoints, false), Black, 2);
            break;
        }
        }
    }

    // The foot of each page: the report's title, shortened when long, and
    // the page's number of all.
    void addFooters(const std::string& title)
    {
        HFONT small = font(false, FooterPoints, false);
        const int height = MetricsOf(dc_, small).height;
        const int top = content_.bottom - height;
        // At most three quarters of the width, which leaves the last quarter for the page number.
        const std::wstring shown = elided(Wide(title), small, width() * 3 / 4);
        // The count is final only when all blocks are placed, so a page added after this would
        // lack its footer and make the totals wrong.
        const std::size_t count = pages_.size();
        for (std::size_t index = 0; index < count; ++index) {
            Page& each = pages_[index];
            each.push_back(TextItem{content_.left, top, shown, small, FooterInk});
            const std::wstring number =
                L"page " + std::to_wstring(index + 1) + L" of " + std::to_wstring(count);
            const Selection selected(dc_, small);
            // Set flush right by measuring the number in the footer's font, which the selection
            // above provides.
            each.push_back(TextItem{content_.right - WidthOf(dc_, number), top, number, small, FooterInk});
        }
    }

    std::vector<Page>& pages() { return pages_; }

private:
    // 72 points are an inch: at 600 dpi, 12 points are 100 pixels. Horizontal and vertical
    // resolution may differ, hence the pair of functions.
    int px(double points) const { return Round(points * frame_.dpiX / 72.0); }
    int py(double points) const { return Round(points * frame_.dpiY / 72.0); }
    int width() const { return content_.right - content_.left; }
    int bodyHeight() const { return bottom_ - content_.top; }
    // Sized by the vertical resolution, since a font's height is what is asked for.
    HFONT font(bool fixed, double points, bool bold) { return fonts_.get(fixed, py(points), bold); }

    // The reference is good only until the next newPage, which may move the vector's elements.
    Page& page() { return pages_.back(); }
    // True until something with height is placed. Tests for a page break ask this first, or a
    // piece too tall for a page would start one empty page after another.
    bool atTop() const { return y_ == content_.top; }
    void newPage()
    {
        pages_.emplace_back();
        y_ = content_.top;
    }
    // Space before a block; none at a page's top.
    void space(double points)
    {
        if (!atTop())
            y_ += py(points);
    }
    // A new page when `height` does not fit below, unless it would not fit
    // on a new page either.
    void ensure(int height)
    {
        if (y_ + height > bottom_ && !atTop())
            newPage();
    }

    std::wstring elided(const std::wstring& text, HFONT font, int limit)
    {
        // WidthOf measures in the selected font, so the footer's has to be in place for the whole
        // loop.
        const Selection selected(dc_, font);
        if (WidthOf(dc_, text) <= limit)
            return text;
        std::wstring shown = text;
        // The ellipsis is measured together with the text, so the result as a whole keeps to the
        // limit; if nothing else fits, the ellipsis alone remains.
        while (!shown.empty() && WidthOf(dc_, shown + L"\u2026") > limit) {
            shown.pop_back();
            // The character just removed was the second half of a pair; its first half must go as
            // well.
            if (!shown.empty() && shown.back() >= 0xD800 && shown.back() <= 0xDBFF)
                shown.pop_back();
        }
        return shown + L"\u2026";
    }

    RECT pictureSize(const Drawing& drawing) const
    {
        // A drawing without size takes no room, and the divisions below are spared a zero.
        if (drawing.width <= 0 || drawing.height <= 0)
            return {0, 0, 0, 0};
        // Example: a room of 4000 and a body of 6000 pixels for a drawing of 600 by 400 give
        // scales of 6.67 and 12.75; the smaller wins and the picture is 4000 by 2667. Small
        // drawings are enlarged by the same rule.
        const double room = width() - px(3);
        // Never taller than most of a page, which could not hold it.
        const double scale = std::min(room / drawing.width, bodyHeight() * 0.85 / drawing.height);
        return {0, 0, Round(drawing.width * scale), Round(drawing.height * scale)};
    }

    // The height of what a block begins with: what its heading must have
    // on the same page.
    int firstPieceHeight(const ReportBlock& block)
    {
        // The gaps of 4 and 6 points repeat those `add` puts before these blocks; a change there
        // has to be made here too.
        switch (block.kind) {
        case BlockKind::Paragraph:
            return py(4) + MetricsOf(dc_, font(false, BodyPoints, false)).height;
        case BlockKind::Code:
            return py(4) + MetricsOf(dc_, font(true, FixedPoints, false)).height;
        case BlockKind::Table:
            // The header and the first row, one line each.
            return py(4) + 2 * (MetricsOf(dc_, font(false, BodyPoints, false)).height + 2 * px(CellPadding));
        case BlockKind::Picture:
            return py(6) + pictureSize(block.picture).bottom;
        // A title or another heading asks for no room of its own here.
        case BlockKind::Title:
        case BlockKind::Heading:
            break;
        }
        return 0;
    }

    void placeLines(const std::vector<std::wstring>& lines, HFONT font, COLORREF ink, int x)
    {
        const int height = MetricsOf(dc_, font).height;
        for (const std::wstring& line : lines) {
            // Asked line by line, so a long text runs on over as many pages as it needs.
            ensure(height);
            page().push_back(TextItem{x, y_, line, font, ink});
            y_ += height;
        }
    }

    // Lines of running text, breaking to the next page between lines; on a
    // shaded block the shade lies behind each page's part of it.
    void textBlock(const std::string& text, HFONT font, COLORREF ink, double pointsBefore,
                   std::optional<COLORREF> shade = std::nullopt)
    {
        space(pointsBefore);
        const std::vector<std::wstring> lines = Wrap(dc_, font, Wide(text), width());
        if (!shade) {
            placeLines(lines, font, ink, content_.left);
            return;
        }
        const int height = MetricsOf(dc_, font).height;
        // Where this block's first item will stand on the page; the shade is inserted here so that
        // it is painted before the text and does not cover it.
        std::size_t start = page().size();
        int top = y_;
        const auto shadeBehind = [&] {
            // Nothing is drawn if no line was placed since `top`, as when the very first line
            // already moves to a new page.
            if (y_ > top)
                page().insert(page().begin() + static_cast<std::ptrdiff_t>(start),
                              BoxItem{{content_.left, top, content_.right, y_}, *shade, std::nullopt, 0});
        };
        for (const std::wstring& line : lines) {
            // The same test as in ensure, written out because the shade must be put on the old
            // page before newPage makes another one current.
            if (y_ + height > bottom_ && !atTop()) {
                shadeBehind();
                newPage();
                // On a new page this block's lines come first, so its shade goes to the front.
                start = 0;
                top = y_;
            }
            page().push_back(TextItem{content_.left, y_, line, font, ink});
            y_ += height;
        }
        shadeBehind();
    }

    // One cell wrapped to its column's width, with the font it was measured in, which must also be
    // the one it is painted in.
    struct CellLines {
        std::vector<std::wstring> lines;
        HFONT font;
        COLORREF ink;
    };

    // The columns' widths: each as wide as its widest text when all fit,
    // else each at least its longest word and the rest shared by how much
    // more each would take; narrower still when even the words do not fit.
    std::vector<int> columnWidths(const ReportBlock& block, std::size_t columns)
    {
        const int padding = 2 * px(CellPadding);
        // Both start at the padding and one pixel, so a column whose cells are all empty still has
        // some width.
        std::vector<int> natural(columns, padding + 1);
        std::vector<int> least(columns, padding + 1);
        for (std::size_t row = 0; row < block.rows.size(); ++row) {
            for (std::size_t column = 0; column < columns && column < block.rows[row].size(); ++column) {
                const ReportCell& cell = block.rows[row][column];
                // The first row is the header and is measured in bold, as it will be printed;
                // plain letters could come out narrower than the real ones.
                const Selection selected(dc_, cellFont(cell, row == 0));
                const std::wstring text = Wide(cell.text);
                std::wstring_view rest = text;
                int widest = 0;
                int longestWord = 0;
                for (;;) {
                    const std::size_t end = rest.find(L'\n');
                    const std::wstring_view line = rest.substr(0, end);
                    widest = std::max(widest, WidthOf(dc_, line));
                    std::size_t at = 0;
                    while (at < line.size()) {
                        // Takes the next word, up to a space or the line's end. Two spaces in a
                        // row give an empty word of width 0, which changes nothing.
                        const std::size_t space = std::min(line.find(L' ', at), line.size());
                        longestWord = std::max(longestWord, WidthOf(dc_, line.substr(at, space - at)));
                        at = space + 1;
                    }
                    if (end == std::wstring_view::npos)
                        break;
                    rest.remove_prefix(end + 1);
                }
                natural[column] = std::max(natural[column], widest + padding + 1);
                least[column] = std::max(least[column], longestWord + padding + 1);
            }
        }
        const int room = width();
        long long naturalSum = 0;
        long long leastSum = 0;
        for (std::size_t column = 0; column < columns; ++column) {
            naturalSum += natural[column];
            leastSum += least[column];
        }
        // The table then is only as wide as its texts need, not stretched to the page.
        if (naturalSum <= room)
            return natural;
        std::vector<int> widths(columns);
        if (leastSum >= room) {
            for (std::size_t column = 0; column < columns; ++column)
                widths[column] = std::max(padding + 1, static_cast<int>(least[column] * room / leastSum));
            return widths;
        }
        // Example: room 1000, least widths 200 and 400, natural ones 300 and 1300. Extra is 400
        // and wanted 1000, so the columns get 200 + 100 * 400 / 1000 = 240 and 400 + 900 * 400 /
        // 1000 = 760. `wanted` is above zero here, and since the division rounds down the sum does
        // not pass the room.
        const long long extra = room - leastSum;
        const long long wanted = naturalSum - leastSum;
        for (std::size_t column = 0; column < columns; ++column)
            widths[column] = least[column] + static_cast<int>((natural[column] - least[column]) * extra / wanted);
        return widths;
    }

    HFONT cellFont(const ReportCell& cell, bool header)
    {
        // Shared by measuring and wrapping, so a cell's width and its lines come from the same
        // font.
        return cell.figure ? font(true, FixedPoints, header) : font(false, BodyPoints, header);
    }

    std::vector<CellLines> rowLines(const ReportBlock& block, std::size_t row, const std::vector<int>& widths)
    {
        const int padding = 2 * px(CellPadding);
        std::vector<CellLines> cells;
        for (std::size_t column = 0; column < widths.size(); ++column) {
            // A row shorter than the header is filled up with empty cells, so that its frames are
            // still drawn. Cells beyond the header's columns are not printed.
            if (column >= block.rows[row].size()) {
                cells.push_back({{}, font(false, BodyPoints, false), Black});
                continue;
            }
            const ReportCell& cell = block.rows[row][column];
            HFONT chosen = cellFont(cell, row == 0);
            cells.push_back({Wrap(dc_, chosen, Wide(cell.text), widths[column] - padding), chosen,
                             cell.colour ? HexColour(ColourHex(*cell.colour)) : Black});
        }
        return cells;
    }

    // One row at the current place, its cells framed; a row taller than
    // what is left of the page goes on over the next, its header again
    // above it there.
    void placeRow(const std::vector<CellLines>& cells, const std::vector<int>& widths, bool header,
                  const std::vector<CellLines>* headerCells)
    {
        const int padding = px(CellPadding);
        const int border = std::max(1, px(CellBorder));
        // How many lines of each cell are already placed; all cells of a row advance together,
        // even if their fonts differ in height.
        std::size_t done = 0;
        std::size_t most = 0;
        std::vector<int> heights;
        for (const CellLines& cell : cells) {
            most = std::max(most, cell.lines.size());
            heights.push_back(MetricsOf(dc_, cell.font).height);
        }
        // Starts at 1 because the room is divided by it below.
        int tallest = 1;
        for (const int height : heights)
            tallest = std::max(tallest, height);
        // The height of the lines [from, from + count) of every cell.
        const auto segmentHeight = [&](std::size_t from, std::size_t count) {
            int height = 0;
            for (std::size_t column = 0; column < cells.size(); ++column) {
                // Both ends are held to the cell's own count, so a cell that has run out of lines
                // adds no height and is not read past its end.
                const std::size_t first = std::min(from, cells[column].lines.size());
                const std::size_t last = std::min(from + count, cells[column].lines.size());
                height = std::max(height, static_cast<int>(last - first) * heights[column]);
            }
            return height + 2 * padding;
        };
        bool fresh = false; // on a page begun for this row
        const auto newPageWithHeader = [&] {
            newPage();
            // The header is passed on without a header of its own, so this call cannot repeat
            // itself on each new page.
            if (headerCells != nullptr)
                placeRow(*headerCells, widths, true, nullptr);
            fresh = true;
        };
        for (;;) {
            const std::size_t left = most - done;
            std::size_t take = left;
            if (y_ + segmentHeight(done, left) > bottom_) {
                // Can be negative when not even the padding fits; it is raised to 0 before the
                // division below.
                const int room = bottom_ - y_ - 2 * padding;
                const bool wouldFitOnANewPage = segmentHeight(done, left) <= bodyHeight();
                // The row moves whole if an empty page could hold it, or if not one line fits
                // here. `fresh` is needed because a repeated header has already moved y_ off the
                // top: a row that fits a page but not the rest below the header would otherwise
                // ask for new pages for ever. Otherwise it is split: 150 lines of 20 pixels on a
                // body of 2000 start right here, and a room of 510 takes 25 of them.
                if (!atTop() && !fresh && (wouldFitOnANewPage || room < tallest)) {
                    newPageWithHeader();
                    continue;
                }
                // Taller than a page: as many lines as fit, the rest over.
                take = std::min(left, std::max<std::size_t>(1, static_cast<std::size_t>(std::max(room, 0) / tallest)));
            }
            const int height = segmentHeight(done, take);
            int x = content_.left;
            for (std::size_t column = 0; column < cells.size(); ++column) {
                const RECT frame{x, y_, x + widths[column], y_ + height};
                // The box goes in before the cell's text, so the header's shade lies under the
                // letters.
                page().push_back(BoxItem{frame, header ? std::optional<COLORREF>(HeaderShade) : std::nullopt,
                                         TableBorder, border});
                // A cell shorter than the others gives an empty range here on the later pages, but
                // its frame is still drawn.
                const std::size_t from = std::min(done, cells[column].lines.size());
                const std::size_t to = std::min(done + take, cells[column].lines.size());
                for (std::size_t line = from; line < to; ++line)
                    page().push_back(TextItem{x + padding,
                                              y_ + padding + static_cast<int>(line - from) * heights[column],
                                              cells[column].lines[line], cells[column].font, cells[column].ink});
                x += widths[column];
            }
            y_ += height;
            done += take;
            // Tested after placing, so a row of empty cells, where `most` is 0, is still drawn
            // once, as high as its padding.
            if (done >= most)
                return;
            newPageWithHeader();
        }
    }

    void table(const ReportBlock& block)
    {
        if (block.rows.empty() || block.rows.front().empty())
            return;
        // The first row decides the number of columns for the whole table.
        const std::size_t columns = block.rows.front().size();
        const std::vector<int> widths = columnWidths(block, columns);
        // Wrapped once and kept, as placeRow may need it again on every page the table reaches.
        const std::vector<CellLines> header = rowLines(block, 0, widths);
        placeRow(header, widths, true, nullptr);
        for (std::size_t row = 1; row < block.rows.size(); ++row)
            placeRow(rowLines(block, row, widths), widths, false, &header);
    }

    HDC dc_;
    // Held by reference, like the fonts; both must outlive this object.
    const PageFrame& frame_;
    Fonts& fonts_;
    RECT content_{};
    // The lower limit for body content; the strip from here to content_.bottom is the footer's.
    int bottom_ = 0;
    // The top of whatever is placed next on the last page.
    int y_ = 0;
    std::vector<Page> pages_;
};

// A pen for a shape's outline: flat ends, dashes of 6 on and 3 off in the
// drawing's units.
HPEN ShapePen(const Shape& shape, double scale)
{
    // Null stands for no outline; PaintDrawing then selects the stock null pen.
    if (shape.stroke.empty())
        return nullptr;
    LOGBRUSH brush{};
    brush.lbStyle = BS_SOLID;
    brush.lbColor = HexColour(shape.stroke);
    // A thin line on a small picture could round to 0, so one pixel is the least. The dashes are
    // held the same way: at a scale of 0.1 both become 1 pixel.
    const DWORD width = static_cast<DWORD>(std::max(1, Round(shape.strokeWidth * scale)));
    const DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | (shape.dashed ? PS_USERSTYLE : PS_SOLID);
    const DWORD dashes[2] = {static_cast<DWORD>(std::max(1, Round(6 * scale))),
                             static_cast<DWORD>(std::max(1, Round(3 * scale)))};
    // Without PS_USERSTYLE the call requires a count of 0 and no array.
    return ExtCreatePen(style, width, &brush, shape.dashed ? 2 : 0, shape.dashed ? dashes : nullptr);
}

// A drawing in `target`, its units scaled to it, with the context's own
// lines, shapes and texts.
void PaintDrawing(HDC dc, const Drawing& drawing, const RECT& target, Fonts& fonts)
{
    if (drawing.width <= 0 || drawing.height <= 0)
        return;
    const double sx = (target.right - target.left) / drawing.width;
    const double sy = (target.bottom - target.top) / drawing.height;
    // Pen widths and letters need one scale for both directions. For pictures sized by Layout the
    // two differ only by rounding.
    const double scale = std::min(sx, sy);
    // These turn the drawing's coordinates into the page's pixels. A far edge is converted as a
    // sum, X(x + width), not as two rounded parts, so shapes that touch in the drawing also touch
    // on paper.
    const auto X = [&](double x) { return target.left + Round(x * sx); };
    const auto Y = [&](double y) { return target.top + Round(y * sy); };
    for (const Shape& shape : drawing.shapes) {
        // What the numbers mean depends on the kind: left, top, width and height for a rectangle,
        // two points for a line, centre and radius for a circle, the anchor for a text. A shape
        // with too few is left out.
        const std::vector<double>& p = shape.points;
        const GdiObject pen(ShapePen(shape, scale));
        // A text's fill is the colour of its letters, so it gets no brush.
        const GdiObject brush(shape.fill.empty() || shape.kind == ShapeKind::Text ? nullptr
                                                                                   : CreateSolidBrush(HexColour(shape.fill)));
        const Selection penSelected(dc, pen.get() != nullptr ? pen.get() : GetStockObject(NULL_PEN));
        const Selection brushSelected(dc, brush.get() != nullptr ? brush.get() : GetStockObject(NULL_BRUSH));
        // Without an outline GDI leaves out a rectangle's last row and
        // column: one more pixel each way.
        const int open = pen.get() == nullptr ? 1 : 0;
        switch (shape.kind) {
        case ShapeKind::Rect:
            if (p.size() >= 4)
                Rectangle(dc, X(p[0]), Y(p[1]), X(p[0] + p[2]) + open, Y(p[1] + p[3]) + open);
            break;
        case ShapeKind::Line:
            if (p.size() >= 4 && pen.get() != nullptr) {
                MoveToEx(dc, X(p[0]), Y(p[1]), nullptr);
                LineTo(dc, X(p[2]), Y(p[3]));
            }
            break;
        case ShapeKind::Polyline: {
            std::vector<POINT> points;
            // Points come in pairs; an odd number left at the end is ignored.
            for (std::size_t i = 0; i + 1 < p.size(); i += 2)
                points.push_back({X(p[i]), Y(p[i + 1])});
            if (points.size() >= 2 && pen.get() != nullptr)
                Polyline(dc, points.data(), static_cast<int>(points.size()));
            break;
        }
        case ShapeKind::Circle:
            if (p.size() >= 3)
                Ellipse(dc, X(p[0] - p[2]), Y(p[1] - p[2]), X(p[0] + p[2]) + open, Y(p[1] + p[2]) + open);
            break;
        case ShapeKind::Text: {
            if (p.size() < 2)
                break;
            // Upward: turned a quarter left about its point, an axis's title.
            HFONT font = fonts.get(false, Round(shape.fontSize * scale), shape.bold, shape.upward ? 900 : 0);
            const Selection fontSelected(dc, font);
            const UINT anchor = shape.anchor == TextAnchor::Start    ? TA_LEFT
                                : shape.anchor == TextAnchor::Middle ? TA_CENTER
                                                                     : TA_RIGHT;
            // The point lies on the text's baseline, at its start, middle or end. This alignment
            // stays on the context, so PaintPage sets its own before each of its texts.
            SetTextAlign(dc, TA_BASELINE | TA_NOUPDATECP | anchor);
            SetTextColor(dc, shape.fill.empty() ? Black : HexColour(shape.fill));
            const std::wstring text = Wide(shape.text);
            ExtTextOutW(dc, X(p[0]), Y(p[1]), 0, nullptr, text.c_str(), static_cast<UINT>(text.size()), nullptr);
            break;
        }
        }
    }
}

void PaintPage(HDC dc, const Page& page, Fonts& fonts)
{
    // Pairs with RestoreDC at the end, so the mapping mode, text colour and alignment changed here
    // do not stay on the caller's context.
    const int saved = SaveDC(dc);
    // One unit is one pixel with y growing downwards, which is what Layout's coordinates assume.
    SetMapMode(dc, MM_TEXT);
    // Otherwise each text would paint a background rectangle over the shade behind it.
    SetBkMode(dc, TRANSPARENT);
    for (const Item& item : page) {
        if (item.kind == Item::Kind::Text) {
            const TextItem* text = &item.text;
            const Selection selected(dc, text->font);
            SetTextAlign(dc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
            SetTextColor(dc, text->colour);
            ExtTextOutW(dc, text->x, text->y, 0, nullptr, text->text.c_str(), static_cast<UINT>(text->text.size()),
                        nullptr);
        } else if (item.kind == Item::Kind::Box) {
            const BoxItem* box = &item.box;
            // Pen and brush are made before they are selected below, so that they are deselected
            // before their deletion at the end of this block.
            const GdiObject pen(box->border ? CreatePen(PS_SOLID, box->borderWidth, *box->border) : nullptr);
            const GdiObject brush(box->fill ? CreateSolidBrush(*box->fill) : nullptr);
            const Selection penSelected(dc, pen.get() != nullptr ? pen.get() : GetStockObject(NULL_PEN));
            const Selection brushSelected(dc, brush.get() != nullptr ? brush.get() : GetStockObject(NULL_BRUSH));
            // As in PaintDrawing: without a pen the rectangle comes out a pixel short, and the
            // shade of a code block would not reach its edge.
            const int open = pen.get() == nullptr ? 1 : 0;
            Rectangle(dc, box->rect.left, box->rect.top, box->rect.right + open, box->rect.bottom + open);
        } else {
            PaintDrawing(dc, *item.picture.drawing, item.picture.rect, fonts);
        }
    }
    RestoreDC(dc, saved);
}

// Hands out the same printer context for each page, between StartPage and EndPage. It does not own
// the context, and StartDocW must have succeeded on it before the first page.
class PrinterPages final : public PageTarget {
public:
    explicit PrinterPages(HDC printer) : printer_(printer) {}

    HDC beginPage() override
    {
        if (StartPage(printer_) <= 0)
            throw std::runtime_error("The printer did not take a page of the report: " +
                                     SystemMessage(GetLastError()));
        return printer_;
    }

    void endPage() override
    {
        if (EndPage(printer_) <= 0)
            throw std::runtime_error("The printer did not take a page of the report: " +
                                     SystemMessage(GetLastError()));
    }

private:
    HDC printer_;
};

} // namespace

PageFrame PrinterFrame(HDC printer)
{
    PageFrame frame;
    // At least 1, so lengths in points do not all turn into 0 or negative pixels if the device
    // gives no resolution.
    frame.dpiX = std::max(1, GetDeviceCaps(printer, LOGPIXELSX));
    frame.dpiY = std::max(1, GetDeviceCaps(printer, LOGPIXELSY));
    const int width = GetDeviceCaps(printer, HORZRES);
    const int height = GetDeviceCaps(printer, VERTRES);
    // The origin of a printer's context is the corner of the printable area, not of the paper.
    frame.printable = {0, 0, width, height};
    const int sheetWidth = GetDeviceCaps(printer, PHYSICALWIDTH);
    const int sheetHeight = GetDeviceCaps(printer, PHYSICALHEIGHT);
    if (sheetWidth <= 0 || sheetHeight <= 0) {
        // Not a printer: the sheet is what it shows.
        frame.sheet = frame.printable;
        return frame;
    }
    const int left = GetDeviceCaps(printer, PHYSICALOFFSETX);
    const int top = GetDeviceCaps(printer, PHYSICALOFFSETY);
    // The paper therefore begins at negative coordinates: with an offset of 100 and a sheet 4960
    // wide, it runs from -100 to 4860.
    frame.sheet = {-left, -top, sheetWidth - left, sheetHeight - top};
    return frame;
}

int PaintReportPages(const ReportDocument& report, HDC measure, const PageFrame& frame, PageTarget& target)
{
    // Declared before the layout and alive until the function returns, as every text item holds
    // one of its handles.
    Fonts fonts(measure, report);
    Layout layout(measure, frame, fonts);
    for (std::size_t index = 0; index < report.blocks.size(); ++index)
        layout.add(report.blocks[index], index + 1 < report.blocks.size() ? &report.blocks[index + 1] : nullptr);
    // Comes after the last block and before the first page is painted, since each footer names the
    // total.
    layout.addFooters(report.title);
    for (const Page& page : layout.pages()) {
        // If this or the painting throws, endPage is not called for that page; PrintReport then
        // aborts the whole job.
        HDC dc = target.beginPage();
        PaintPage(dc, page, fonts);
        target.endPage();
    }
    return static_cast<int>(layout.pages().size());
}

bool AnyPrinter()
{
    DWORD needed = 0;
    DWORD count = 0;
    const DWORD where = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    // Called with no buffer just to learn how many bytes the list needs; its failure is expected
    // and not looked at.
    EnumPrintersW(where, nullptr, 4, nullptr, 0, &needed, &count);
    if (needed == 0)
        return false;
    std::vector<BYTE> list(needed);
    // The size may have changed since the first call; if the list no longer fits, the call fails
    // and the answer is no.
    return EnumPrintersW(where, nullptr, 4, list.data(), needed, &needed, &count) && count > 0;
}

PrinterContext ChoosePrinter(HWND owner, bool* toFile)
{
    // Without a printer the window says so itself, as it reports every
    // failure: the dialog would warn in its own words, or under Wine end
    // as if cancelled.
    if (!AnyPrinter())
        throw std::runtime_error("The report cannot be printed: no printer is set up on this computer.");
    PRINTDLGW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // PD_RETURNDC asks for a ready context. Selection and page ranges are not offered, as only the
    // whole report is printed, and copies are left to the printer driver, so nCopies need not be
    // read afterwards.
    dialog.Flags = PD_RETURNDC | PD_NOSELECTION | PD_NOPAGENUMS | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOWARNING;
    dialog.nCopies = 1;
    const BOOL chosen = PrintDlgW(&dialog);
    // Must be read right after the dialog. It is 0 when the user cancelled, which is how a cancel
    // is told from a failure.
    const DWORD failure = chosen ? 0 : CommDlgExtendedError();
    // The dialog allocates these two blocks and leaves them to the caller, also when the outcome
    // is a failure; the context does not need them any more.
    if (dialog.hDevMode != nullptr)
        GlobalFree(dialog.hDevMode);
    if (dialog.hDevNames != nullptr)
        GlobalFree(dialog.hDevNames);
    PrinterContext printer(chosen ? dialog.hDC : nullptr);
    // Written before the checks that may throw. The caller needs it to ask for a file name, as the
    // dialog only records the choice.
    if (toFile != nullptr)
        *toFile = chosen && (dialog.Flags & PD_PRINTTOFILE) != 0;
    if (failure == PDERR_NODEFAULTPRN)
        throw std::runtime_error("The report cannot be printed: no printer is set up on this computer.");
    // A dialog that was accepted but gave no context counts as a failure as well, reported as
    // error 0.
    if (failure != 0 || (chosen && printer == nullptr))
        throw std::runtime_error("The report cannot be printed: the print dialog failed (error " +
                                 std::to_string(failure) + ").");
    // Empty when the user cancelled, so the caller has to test it before printing.
    return printer;
}

void PrintReport(const ReportDocument& report, HDC printer, const std::string& output)
{
    // Both strings are kept in locals because DOCINFOW holds only pointers to them, which
    // StartDocW reads.
    const std::wstring name = Wide(report.title);
    const std::wstring file = Wide(output);
    DOCINFOW job{};
    job.cbSize = sizeof job;
    job.lpszDocName = name.c_str();
    // Null sends the job to the printer's own port; a name sends it to that file.
    job.lpszOutput = file.empty() ? nullptr : file.c_str();
    if (StartDocW(printer, &job) <= 0)
        throw std::runtime_error("The report cannot be printed: " + SystemMessage(GetLastError()));
    // Only a job that has started may be aborted, so StartDocW stands outside the try. Any failure
    // in layout or painting cancels the job and passes on to the caller.
    try {
        PrinterPages pages(printer);
        PaintReportPages(report, printer, PrinterFrame(printer), pages);
    } catch (...) {
        AbortDoc(printer);
        throw;
    }
    // The job is handed over here, so a failure at this point still has to be reported.
    if (EndDoc(printer) <= 0)
        throw std::runtime_error("The report cannot be printed: " + SystemMessage(GetLastError()));
}

} // namespace lightning::win32
