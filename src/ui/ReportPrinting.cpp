#include "ui/ReportPrinting.h"

#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "platform/WholeFile.h"
#include "report/ReportWriters.h"

namespace lightning {

namespace {

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor HexColour(const std::string& hex)
{
    return QColor(QString::fromLatin1(hex.data(), static_cast<qsizetype>(hex.size())));
}

// Paints a drawing into `target` with the painter's own primitives, so that
// on a PDF its labels stay text. Fonts are sized 16 times larger and the
// painter scaled down as much, so that text is measured and placed to a
// sixteenth of the drawing's unit.
void PaintDrawing(const Drawing& drawing, QPainter& painter, const QRectF& target)
{
    constexpr qreal Fine = 16;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / drawing.width, target.height() / drawing.height);
    for (const Shape& shape : drawing.shapes) {
        const std::vector<double>& p = shape.points;
        QPen pen(Qt::NoPen);
        if (!shape.stroke.empty()) {
            pen = QPen(HexColour(shape.stroke), shape.strokeWidth);
            pen.setCapStyle(Qt::FlatCap);
            if (shape.dashed)
                pen.setDashPattern({6 / shape.strokeWidth, 3 / shape.strokeWidth});
        }
        painter.setPen(pen);
        painter.setBrush(shape.fill.empty() ? QBrush(Qt::NoBrush) : QBrush(HexColour(shape.fill)));
        switch (shape.kind) {
        case ShapeKind::Rect:
            painter.drawRect(QRectF(p[0], p[1], p[2], p[3]));
            break;
        case ShapeKind::Line:
            painter.drawLine(QPointF(p[0], p[1]), QPointF(p[2], p[3]));
            break;
        case ShapeKind::Polyline: {
            QPolygonF polygon;
            for (std::size_t i = 0; i + 1 < p.size(); i += 2)
                polygon << QPointF(p[i], p[i + 1]);
            painter.drawPolyline(polygon);
            break;
        }
        case ShapeKind::Circle:
            painter.drawEllipse(QPointF(p[0], p[1]), p[2], p[2]);
            break;
        case ShapeKind::Text: {
            QFont font(QString::fromLatin1(DrawingFont.data(), static_cast<qsizetype>(DrawingFont.size())));
            font.setPixelSize(qRound(shape.fontSize * Fine));
            font.setBold(shape.bold);
            font.setHintingPreference(QFont::PreferNoHinting);
            const QString text = FromUtf8(shape.text);
            const qreal width = QFontMetricsF(font).horizontalAdvance(text);
            const qreal shift = shape.anchor == TextAnchor::Start    ? 0
                                : shape.anchor == TextAnchor::Middle ? width / 2
                                                                     : width;
            painter.save();
            painter.translate(p[0], p[1]);
            if (shape.upward)
                painter.rotate(-90);
            painter.scale(1 / Fine, 1 / Fine);
            painter.setFont(font);
            painter.setPen(HexColour(shape.fill.empty() ? std::string("#000000") : shape.fill));
            painter.drawText(QPointF(-shift, 0), text);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

// A picture in the text: an object character whose format names one of the
// report's drawings, drawn at the width of the text, its proportions kept.
class DrawingTextObject final : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    static constexpr int Type = QTextFormat::UserObject + 1;
    static constexpr int DrawingProperty = QTextFormat::UserProperty + 1;

    using QObject::QObject;

    int add(const Drawing& drawing)
    {
        drawings_.push_back(&drawing);
        return static_cast<int>(drawings_.size()) - 1;
    }

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override
    {
        const Drawing& drawing = *drawings_.at(static_cast<std::size_t>(format.intProperty(DrawingProperty)));
        const qreal width = document->pageSize().width() - 2 * document->documentMargin() - 4;
        // Never taller than most of a page, which could not hold it.
        const qreal scale = std::min(width / drawing.width, document->pageSize().height() * 0.85 / drawing.height);
        return QSizeF(drawing.width * scale, drawing.height * scale);
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override
    {
        PaintDrawing(*drawings_.at(static_cast<std::size_t>(format.intProperty(DrawingProperty))), *painter, rect);
    }

private:
    std::vector<const Drawing*> drawings_; // the report's, which outlives the text document
};

QTextCharFormat TextFormat(const QFont& font, std::optional<Colour> colour = {}, bool bold = false)
{
    QTextCharFormat format;
    format.setFont(font);
    if (bold)
        format.setFontWeight(QFont::Bold);
    if (colour)
        format.setForeground(QColor(QString::fromLatin1(ColourHex(*colour).data(), 7)));
    return format;
}

void InsertTable(QTextCursor& cursor, const ReportBlock& block, const QFont& font, const QFont& fixed, qreal point)
{
    const int rows = static_cast<int>(block.rows.size());
    const int columns = rows > 0 ? static_cast<int>(block.rows.front().size()) : 0;
    if (columns == 0)
        return;
    QTextTableFormat format;
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderBrush(QColor(0xbb, 0xbb, 0xbb));
    format.setBorder(0.75 * point);
    format.setCellSpacing(0);
    format.setCellPadding(2.5 * point);
    format.setBorderCollapse(true);
    format.setHeaderRowCount(1);
    QTextTable* table = cursor.insertTable(rows, columns, format);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const ReportCell& cell = block.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
            QTextTableCell tableCell = table->cellAt(row, column);
            if (row == 0) {
                QTextCharFormat shade = tableCell.format();
                shade.setBackground(QColor(0xee, 0xee, 0xee));
                tableCell.setFormat(shade);
            }
            QTextCursor at = tableCell.firstCursorPosition();
            at.setBlockFormat(QTextBlockFormat());
            at.insertText(FromUtf8(cell.text), TextFormat(cell.figure ? fixed : font, cell.colour, row == 0));
        }
    }
    cursor.movePosition(QTextCursor::End);
}

// A heading whose text would begin only on the next page begins that page
// itself, rather than end its page alone. Each break moves what follows, so
// the headings are taken in order, each laid out anew.
void KeepHeadingsWithTheirText(QTextDocument& document)
{
    const qreal pageHeight = document.pageSize().height();
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    // The page of a block's first line: a line that does not fit is moved
    // to the next page within its block, which stays where it began. Its
    // middle, as its top lies on the page's edge only to the layout's
    // rounding.
    const auto pageOf = [&](const QTextBlock& block) {
        const QTextLine line = block.layout()->lineAt(0);
        const qreal middle =
            layout.blockBoundingRect(block).top() + (line.isValid() ? line.y() + line.height() / 2 : 0);
        return static_cast<int>(middle / pageHeight);
    };
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 2)
            continue;
        // What it heads: the next block that holds something (a table is
        // entered by an empty block, then its first cell's).
        QTextBlock next = block.next();
        while (next.isValid() && next.length() <= 1)
            next = next.next();
        if (!next.isValid())
            continue;
        document.pageCount(); // lays the document out as it stands
        // A heading that already begins its page keeps it.
        const bool firstOnPage = !block.previous().isValid() || pageOf(block.previous()) < pageOf(block);
        if (pageOf(next) > pageOf(block) && !firstOnPage) {
            QTextBlockFormat format;
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).mergeBlockFormat(format);
        }
    }
}

} // namespace

std::unique_ptr<QTextDocument> ReportTextDocument(const ReportDocument& report, QPaintDevice* device)
{
    auto document = std::make_unique<QTextDocument>();
    // Laid out in the device's own pixels, so that its fonts measure as they
    // print. Margins, paddings and borders are given in points: the layout
    // counts them in pixels of 96 to the inch and scales them to the device.
    constexpr qreal point = 96.0 / 72.0;
    if (device)
        document->documentLayout()->setPaintDevice(device);
    document->setDocumentMargin(0);
    document->setPageSize(QSizeF(515 * point, 760 * point));
    auto* pictures = new DrawingTextObject(document.get());
    document->documentLayout()->registerHandler(DrawingTextObject::Type, pictures);

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8.5);
    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setStyleHint(QFont::Monospace);
    fixed.setPointSizeF(7.5);
    document->setDefaultFont(font);
    // A long unbroken text (a building's name of thousands of letters) breaks
    // anywhere rather than running off the page.
    QTextOption wrapping = document->defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document->setDefaultTextOption(wrapping);

    QTextCursor cursor(document.get());
    // One edit: the layout runs once at its end, not after every insertion.
    cursor.beginEditBlock();
    bool first = true;
    const auto newBlock = [&](qreal pointsBefore = 4) {
        QTextBlockFormat format;
        format.setTopMargin(pointsBefore * point);
        if (first)
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format, QTextCharFormat());
        first = false;
    };
    for (const ReportBlock& block : report.blocks) {
        switch (block.kind) {
        case BlockKind::Title: {
            QFont title = font;
            title.setPointSizeF(15);
            newBlock(0);
            cursor.insertText(FromUtf8(block.text), TextFormat(title, {}, true));
            break;
        }
        case BlockKind::Heading: {
            QFont heading = font;
            heading.setPointSizeF(11);
            newBlock(12);
            QTextBlockFormat format = cursor.blockFormat();
            format.setHeadingLevel(2);
            cursor.setBlockFormat(format);
            cursor.insertText(FromUtf8(block.text), TextFormat(heading, {}, true));
            break;
        }
        case BlockKind::Paragraph: {
            newBlock();
            // Line breaks of typed notes stay line breaks within the block.
            QString text = FromUtf8(block.text);
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, TextFormat(font, block.colour, block.colour.has_value()));
            break;
        }
        case BlockKind::Table:
            newBlock();
            InsertTable(cursor, block, font, fixed, point);
            break;
        case BlockKind::Code: {
            QString text = FromUtf8(block.text);
            while (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            newBlock();
            QTextBlockFormat format = cursor.blockFormat();
            format.setBackground(QColor(0xf4, 0xf4, 0xf4));
            cursor.setBlockFormat(format);
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, TextFormat(fixed));
            break;
        }
        case BlockKind::Picture: {
            newBlock(6);
            QTextCharFormat format;
            format.setObjectType(DrawingTextObject::Type);
            format.setProperty(DrawingTextObject::DrawingProperty, pictures->add(block.picture));
            cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
            newBlock(2);
            QFont caption = font;
            caption.setPointSizeF(7.5);
            cursor.insertText(FromUtf8(block.text), TextFormat(caption));
            break;
        }
        }
    }
    cursor.endEditBlock();
    return document;
}

void PaintReport(const ReportDocument& report, QPagedPaintDevice& device)
{
    device.setPageMargins(QMarginsF(40, 40, 40, 36), QPageLayout::Point);
    const qreal point = device.logicalDpiX() / 72.0;
    const QRect paper = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const qreal footer = 16 * point;
    const std::unique_ptr<QTextDocument> document = ReportTextDocument(report, &device);
    document->setPageSize(QSizeF(paper.width(), paper.height() - footer));
    KeepHeadingsWithTheirText(*document);
    const int pages = document->pageCount();
    const qreal pageHeight = document->pageSize().height();

    QPainter painter(&device);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPointSizeF(7);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            device.newPage();
        painter.save();
        const QRectF view(0, page * pageHeight, paper.width(), pageHeight);
        painter.translate(0, -view.top());
        painter.setClipRect(view);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = view;
        document->documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(small);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF foot(0, paper.height() - footer * 0.8, paper.width(), footer * 0.8);
        // A long building name gives way to the page number.
        const QString title = QFontMetricsF(small, &device).elidedText(FromUtf8(report.title), Qt::ElideRight,
                                                                       foot.width() * 0.75);
        painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, title);
        painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom,
                         QStringLiteral("page %1 of %2").arg(page + 1).arg(pages));
    }
}

QByteArray ReportPdf(const ReportDocument& report)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setTitle(FromUtf8(report.title));
        writer.setCreator(QStringLiteral("lightning-risk"));
        writer.setResolution(300);
        PaintReport(report, writer);
    }
    return bytes;
}

QByteArray ReportPdf(const ReportDocument& report, const QPageLayout& layout, int resolution)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(layout);
        writer.setTitle(FromUtf8(report.title));
        writer.setCreator(QStringLiteral("lightning-risk"));
        writer.setResolution(resolution);
        PaintReport(report, writer);
    }
    return bytes;
}

void WriteReportFile(const std::string& path, const ReportDocument& report)
{
    // The suffix from the name's own bytes: what follows the last dot of
    // its last part, in any case.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    const QByteArray suffix =
        dot == std::string::npos ? QByteArray() : QByteArray::fromStdString(name.substr(dot + 1)).toLower();
    const std::string bytes =
        suffix == "html" || suffix == "htm" ? WriteReportHtml(report) : ReportPdf(report).toStdString();
    WriteWholeFile(path, bytes);
}

} // namespace lightning

#include "ReportPrinting.moc"
