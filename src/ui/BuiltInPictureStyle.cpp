#include "ui/BuiltInPictureStyle.h"

#include <QGuiApplication>
#include <QGroupBox>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <qdrawutil.h>

namespace lightning {

namespace {

// Where Fusion keeps its group-box frame, and what it draws it with.
constexpr auto GroupBoxFramePicture = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int GroupBoxTopMargin = 3;
constexpr int GroupBoxFrameBorder = 6;

// A standard icon of a style, asked of it the first time the icon is drawn
// or measured, not when a widget is given it.
class IconOnFirstUse : public QIconEngine {
public:
    IconOnFirstUse(QStyle* style, QStyle::StandardPixmap which) : style_(style), which_(which) {}

    // The icon places itself in `rect` already: asked to paint again, it
    // would place itself once more, one pixel off where its best size is
    // not that of `rect`. Painted as a picture engine paints.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const QPaintDevice* device = painter->device();
        const qreal scale = device != nullptr ? device->devicePixelRatio() : qApp->devicePixelRatio();
        painter->drawPixmap(rect, icon().pixmap(rect.size(), scale, mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // `size` is in device pixels; the icon is asked in the painter's.
        return icon().pixmap(size / scale, scale, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    QString key() const override { return QStringLiteral("lightning-icon-on-first-use"); }

    QIconEngine* clone() const override { return new IconOnFirstUse(*this); }

private:
    const QIcon& icon()
    {
        if (!icon_) {
            icon_ = style_ ? style_->standardIcon(which_) : QIcon();
        }
        return *icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    std::optional<QIcon> icon_;
};

} // namespace

BuiltInPictureStyle::BuiltInPictureStyle(QStyle* base) : QProxyStyle(base) {}

void BuiltInPictureStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                        const QWidget* widget) const
{
    if (element == PE_FrameGroupBox && !groupBoxFrame().isNull()) {
        // As Fusion places it: below the title, or just below the top edge
        // of an unchecked box without one.
        int topMargin = GroupBoxTopMargin;
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        if (box == nullptr || box->isCheckable() || !box->title().isEmpty())
            topMargin += qMax(baseStyle()->pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height());
        const QRect frame = option->rect.adjusted(0, topMargin, 0, 0);
        qDrawBorderPixmap(painter, frame,
                          QMargins(GroupBoxFrameBorder, GroupBoxFrameBorder, GroupBoxFrameBorder, GroupBoxFrameBorder),
                          groupBoxFrame());
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

QIcon BuiltInPictureStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The menu bar asks for its overflow arrow as it is made, with no
    // option; it draws it only when its menus do not fit.
    if (icon == SP_ToolBarHorizontalExtensionButton && option == nullptr)
        return QIcon(new IconOnFirstUse(baseStyle(), icon));
    return QProxyStyle::standardIcon(icon, option, widget);
}

const QPixmap& BuiltInPictureStyle::groupBoxFrame() const
{
    if (!groupBoxFrame_) {
        groupBoxFrame_.emplace();
        if (baseStyle()->inherits("QFusionStyle")) {
            QImageReader reader(QString::fromLatin1(GroupBoxFramePicture), "png");
            // Named as PNG and not left to be found out: only the built-in
            // reader is asked.
            reader.setAutoDetectImageFormat(false);
            const QImage picture = reader.read();
            if (!picture.isNull())
                *groupBoxFrame_ = QPixmap::fromImage(picture);
        }
    }
    return *groupBoxFrame_;
}

} // namespace lightning
