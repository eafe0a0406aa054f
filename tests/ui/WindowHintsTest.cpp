// Hints: which text each place shows, and when the pop-up comes and goes.
// The timings are checked with wide margins around the designed delays.

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

#include "WindowTestSupport.h"

using namespace lightning;

namespace {

const QString WindowHint = QStringLiteral("73 de QX0ZZT");

QPoint CentreInWindow(MainWindow& window, QWidget* widget)
{
    return widget->mapTo(&window, widget->rect().center());
}

} // namespace

class WindowHintsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        window_.reset();
        QCOMPARE(watchdog_.unexpected, 0);
    }

    void each_place_shows_its_hint_data()
    {
        QTest::addColumn<QString>("place"); // a control's name, or "" for the bare window
        QTest::addColumn<QString>("hint");
        QTest::newRow("Thunder Days edit") << "LabeledEdit1" << "#of Thunder days from NASA, ceraunycs maps, etc";
        QTest::newRow("its caption Thunder Days") << "LabeledEdit1.EditLabel" << WindowHint;
        QTest::newRow("N edit") << "LabeledEdit4" << "# of stikes / Km²";
        QTest::newRow("Risk edit has none") << "LabeledEdit5" << WindowHint;
        QTest::newRow("Size of your area") << "LabeledEdit11" << "Size Km² used to compute thunders/year";
        QTest::newRow("Topografia list") << "ComboBox5" << "Topografia";
        QTest::newRow("Tipo de Ocupação list") << "ComboBox1" << "Tipo de Ocupação";
        QTest::newRow("OR label") << "Label8" << WindowHint;
        QTest::newRow("group box") << "GroupBox1" << WindowHint;
        QTest::newRow("Use this") << "CheckBox1" << WindowHint;
        QTest::newRow("radio item") << "RadioGroup1.Item1" << WindowHint;
        QTest::newRow("radio group") << "RadioGroup1" << WindowHint;
        QTest::newRow("Compute Risks") << "BitBtn1" << WindowHint;
        QTest::newRow("Reset Values") << "Button1" << WindowHint;
        QTest::newRow("status bar") << "StatusBar1.Panel0" << WindowHint;
        QTest::newRow("bare window") << "" << WindowHint;
    }
    void each_place_shows_its_hint()
    {
        QFETCH(QString, place);
        QFETCH(QString, hint);
        // Short delays: this test is about the texts.
        open({.showDelayMs = 10, .reshowDelayMs = 0, .hideDelayMs = 60000});
        QPoint point(280, 140); // between the buttons and the lists: no control
        if (!place.isEmpty()) {
            QWidget* widget = window_->control(place);
            QVERIFY2(widget != nullptr, qPrintable(place));
            point = CentreInWindow(*window_, widget);
            if (place == u"GroupBox1")
                point = widget->mapTo(window_.get(), QPoint(widget->width() - 3, widget->height() - 3));
            if (place == u"RadioGroup1")
                point = widget->mapTo(window_.get(), QPoint(4, widget->height() - 4));
        }
        QVERIFY(window_->childAt(point) != nullptr);
        QTest::mouseMove(window_.get(), point);
        // The new window may open under the pointer the previous row left behind, and with this
        // short delay that place's hint can show before the move arrives: wait for this place's.
        QTRY_VERIFY2(popup()->isVisible() && popup()->text() == hint, qPrintable(popup()->text()));
    }

    void hint_shows_after_the_show_delay_and_hides_after_the_hide_delay()
    {
        open({});
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(u"LabeledEdit6")));
        QCoreApplication::processEvents();
        QVERIFY(!popup()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        const qint64 shownAfter = clock.elapsed();
        QVERIFY2(shownAfter >= 450 && shownAfter < 1500, qPrintable(QString::number(shownAfter)));
        QCOMPARE(popup()->text(), QStringLiteral("Length of building"));
        // Just below the pointer.
        const QPoint pointer = window_->mapToGlobal(CentreInWindow(*window_, window_->control(u"LabeledEdit6")));
        QVERIFY(popup()->geometry().top() > pointer.y());
        clock.restart();
        QTRY_VERIFY_WITH_TIMEOUT(!popup()->isVisible(), 6000);
        const qint64 hiddenAfter = clock.elapsed();
        QVERIFY2(hiddenAfter >= 2300 && hiddenAfter < 4500, qPrintable(QString::number(hiddenAfter)));
    }

    void moving_to_another_control_while_shown_shows_its_hint_at_once()
    {
        open({});
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(u"LabeledEdit6")));
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(u"LabeledEdit8")));
        QTRY_COMPARE_WITH_TIMEOUT(popup()->text(), QStringLiteral("Width of building"), 3000);
        QVERIFY(popup()->isVisible());
        QVERIFY2(clock.elapsed() < 300, qPrintable(QString::number(clock.elapsed())));
    }

    void a_key_or_a_click_cancels_and_the_next_hint_waits_again_data()
    {
        QTest::addColumn<bool>("click");
        QTest::newRow("key") << false;
        QTest::newRow("click") << true;
    }
    void a_key_or_a_click_cancels_and_the_next_hint_waits_again()
    {
        QFETCH(bool, click);
        open({});
        QWidget* edit = window_->control(u"LabeledEdit6");
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, edit));
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        if (click)
            test::Click(*window_, edit);
        else
            test::Press(*window_, Qt::Key_End);
        QVERIFY(!popup()->isVisible());
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(u"LabeledEdit7")));
        QCoreApplication::processEvents();
        QVERIFY(!popup()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(popup()->text(), QStringLiteral("Height of building"));
    }

private:
    void open(HintTiming timing)
    {
        window_ = std::make_unique<MainWindow>(WindowCommands{}, timing);
        QVERIFY(test::ShowActive(*window_));
    }
    QLabel* popup() const { return window_->hints().popup(); }

    std::unique_ptr<MainWindow> window_;
    test::ModalWatchdog watchdog_;
};

LIGHTNING_WINDOW_TEST_MAIN(WindowHintsTest)
#include "WindowHintsTest.moc"
