// The window's style draws what the desktop's style draws, pixel for pixel:
// the group-box frames it reads with the built-in PNG reader, and the menu
// bar's overflow arrow it asks for only when first drawn.

#include <memory>

#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QTest>

#include "WindowTestSupport.h"
#include "ui/BuiltInPictureStyle.h"
#include "ui/MainWindow.h"

namespace {

std::unique_ptr<QStyle> Fusion()
{
    return std::unique_ptr<QStyle>(QStyleFactory::create(QStringLiteral("Fusion")));
}

// A group box as `style` draws it, alone, at the window's font.
QImage DrawnBox(QStyle* style, const QString& title, bool checkable)
{
    QGroupBox box(title);
    box.setFont(lightning::WindowFont(11));
    box.setCheckable(checkable);
    box.setStyle(style);
    box.resize(201, 87);
    return box.grab().toImage();
}

} // namespace

class BuiltInPictureStyleTest : public QObject {
    Q_OBJECT

private slots:
    void group_boxes_are_drawn_as_fusion_draws_them_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("checkable");
        QTest::newRow("titled") << QStringLiteral("Direct Measurements") << false;
        QTest::newRow("mnemonic") << QStringLiteral("&Experimental Values") << false;
        QTest::newRow("untitled") << QString() << false;
        QTest::newRow("checkable, untitled") << QString() << true;
        QTest::newRow("checkable, titled") << QStringLiteral("Use this") << true;
    }
    void group_boxes_are_drawn_as_fusion_draws_them()
    {
        QFETCH(QString, title);
        QFETCH(bool, checkable);
        const auto fusion = Fusion();
        lightning::BuiltInPictureStyle ours(Fusion().release());
        const QImage expected = DrawnBox(fusion.get(), title, checkable);
        const QImage drawn = DrawnBox(&ours, title, checkable);
        QCOMPARE(drawn.size(), expected.size());
        QVERIFY(drawn == expected);
    }

    // Another style's frames are that style's own.
    void another_styles_group_boxes_are_its_own()
    {
        const std::unique_ptr<QStyle> windows(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(windows != nullptr);
        lightning::BuiltInPictureStyle ours(QStyleFactory::create(QStringLiteral("Windows")));
        QVERIFY(DrawnBox(&ours, QStringLiteral("Direct Measurements"), false) ==
                DrawnBox(windows.get(), QStringLiteral("Direct Measurements"), false));
    }

    // The arrow asked for later is the one asked for at once, at every
    // size and scale it is drawn.
    void the_overflow_arrow_is_the_styles_own_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("scale");
        for (const int size : {8, 12, 16, 20, 32}) {
            for (const qreal scale : {1.0, 2.0})
                QTest::addRow("%d px at %g", size, scale) << size << scale;
        }
    }
    void the_overflow_arrow_is_the_styles_own()
    {
        QFETCH(int, size);
        QFETCH(qreal, scale);
        const auto fusion = Fusion();
        lightning::BuiltInPictureStyle ours(Fusion().release());
        const QIcon expected = fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        const QIcon icon = ours.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        QVERIFY(!expected.isNull());
        QCOMPARE(icon.availableSizes(), expected.availableSizes());
        QCOMPARE(icon.actualSize(QSize(size, size)), expected.actualSize(QSize(size, size)));
        const QImage want = expected.pixmap(QSize(size, size), scale).toImage();
        const QImage got = icon.pixmap(QSize(size, size), scale).toImage();
        QVERIFY(!want.isNull());
        QCOMPARE(got.size(), want.size());
        QCOMPARE(got.devicePixelRatio(), want.devicePixelRatio());
        QVERIFY(got == want);
        for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Active, QIcon::Selected})
            QVERIFY(icon.pixmap(QSize(size, size), mode).toImage() == expected.pixmap(QSize(size, size), mode).toImage());
    }

    // Painted, too, as the menu bar's button paints it, on a screen of one
    // and of two device pixels a pixel.
    void the_overflow_arrow_paints_as_the_styles_own_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1") << 1.0;
        QTest::newRow("2") << 2.0;
    }
    void the_overflow_arrow_paints_as_the_styles_own()
    {
        QFETCH(qreal, scale);
        const auto fusion = Fusion();
        lightning::BuiltInPictureStyle ours(Fusion().release());
        const auto painted = [scale](const QIcon& icon) {
            QImage picture(QSize(24, 20) * scale, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(scale);
            picture.fill(Qt::white);
            QPainter painter(&picture);
            icon.paint(&painter, QRect(2, 1, 20, 18));
            return picture;
        };
        const QImage want = painted(fusion->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
        QVERIFY(want != painted(QIcon()));
        QVERIFY(painted(ours.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)) == want);
    }
};

LIGHTNING_WINDOW_TEST_MAIN(BuiltInPictureStyleTest)

#include "BuiltInPictureStyleTest.moc"
