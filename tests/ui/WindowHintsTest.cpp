// Hints: which text each place shows, and when the pop-up comes and goes.
// The timings are checked with wide margins around the designed delays.

#include <optional>

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

#include "WindowTestSupport.h"

using namespace lightning;

namespace {

// Expected wherever a place brings no text of its own: the rows below use it for captions, the
// Risk edit, radio parts, buttons, the status bar and the bare window.
const QString WindowHint = QStringLiteral("73 de QX0ZZT");

// The tests send mouse moves to the window, not to the control, so a control's centre has to be in
// window coordinates. The widget must sit inside the window, at whatever depth, for the mapping to
// hold.
QPoint CentreInWindow(MainWindow& window, QWidget* widget)
{
    return widget->mapTo(&window, widget->rect().center());
}

} // namespace

// Each test opens a fresh window with the delays it needs, moves the pointer over a part and reads
// the window's one pop-up label for text, visibility and timing. The window must be opened before
// anything asks for the pop-up.
class WindowHintsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test and every data row. The window goes first, so a dialog brought up
    // while it is destroyed still reaches the watchdog's count.
    void cleanup()
    {
        window_.reset();
        QCOMPARE(watchdog_.unexpected, 0);
    }

    void each_place_shows_its_hint_data()
    {
        QTest::addColumn<std::optional<test::Part>>("place"); // none: the bare window
        QTest::addColumn<QString>("hint");
        using P = std::optional<test::Part>;
        QTest::newRow("Thunder Days edit") << P(Field::ThunderDays)
                                           << "#of Thunder days from NASA, ceraunycs maps, etc";
        // A caption is a place apart from its edit: pointing at the label does not give the edit's
        // text.
        QTest::newRow("its caption Thunder Days") << P(test::EditLabelOf(Field::ThunderDays)) << WindowHint;
        QTest::newRow("N edit") << P(Field::N) << "# of stikes / Km²";
        QTest::newRow("Risk edit has none") << P(Field::Risk) << WindowHint;
        QTest::newRow("Size of your area") << P(Field::AreaSize) << "Size Km² used to compute thunders/year";
        QTest::newRow("Topografia list") << P(Field::TopographyList) << "Topografia";
        QTest::newRow("Tipo de Ocupação list") << P(Field::OccupancyList) << "Tipo de Ocupação";
        QTest::newRow("OR label") << P(Field::Or) << WindowHint;
        QTest::newRow("group box") << P(Field::Measurements) << WindowHint;
        QTest::newRow("Use this") << P(Field::UseMeasurements) << WindowHint;
        QTest::newRow("radio item") << P(test::ItemOf(Field::ExperimentalValues, 1)) << WindowHint;
        QTest::newRow("radio group") << P(Field::ExperimentalValues) << WindowHint;
        QTest::newRow("Compute Risks") << P(Field::ComputeButton) << WindowHint;
        QTest::newRow("Reset Values") << P(Field::ResetButton) << WindowHint;
        QTest::newRow("status bar") << P(test::PanelOf(0)) << WindowHint;
        QTest::newRow("bare window") << P() << WindowHint;
    }
    void each_place_shows_its_hint()
    {
        QFETCH(std::optional<test::Part>, place);
        QFETCH(QString, hint);
        // Short delays: this test is about the texts.
        open({.showDelayMs = 10, .reshowDelayMs = 0, .hideDelayMs = 60000});
        QPoint point(280, 140); // between the buttons and the lists: no control
        if (place) {
            QWidget* widget = test::Find(*window_, *place);
            QVERIFY(widget != nullptr);
            point = CentreInWindow(*window_, widget);
            // The centre of a container can fall on one of its children, whose hint would then be
            // read instead. This aims 3 pixels in from the right and bottom edges, the radio group
            // below 4 pixels in from the left and bottom.
            if (widget == window_->control(Field::Measurements))
                point = widget->mapTo(window_.get(), QPoint(widget->width() - 3, widget->height() - 3));
            if (widget == window_->control(Field::ExperimentalValues))
                point = widget->mapTo(window_.get(), QPoint(4, widget->height() - 4));
        }
        // Holds for the bare window too: even there a child widget lies under the point. Null
        // would mean the point missed the window's contents.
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
        // Started before the move, so a slow machine can only lengthen the reading; the upper
        // bound is the one that needs room.
        clock.start();
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(Field::Length)));
        // Delivers the move, so the next check shows that the pointer's arrival alone does not
        // bring up the pop-up.
        QCoreApplication::processEvents();
        QVERIFY(!popup()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        const qint64 shownAfter = clock.elapsed();
        QVERIFY2(shownAfter >= 450 && shownAfter < 1500, qPrintable(QString::number(shownAfter)));
        QCOMPARE(popup()->text(), QStringLiteral("Length of building"));
        // Just below the pointer.
        const QPoint pointer = window_->mapToGlobal(CentreInWindow(*window_, window_->control(Field::Length)));
        QVERIFY(popup()->geometry().top() > pointer.y());
        // Restarted only once polling has noticed the pop-up, a little after it really appeared,
        // so the reading can fall short of the full hide delay. The pointer rests from here on,
        // leaving the timeout alone to hide it.
        clock.restart();
        QTRY_VERIFY_WITH_TIMEOUT(!popup()->isVisible(), 6000);
        const qint64 hiddenAfter = clock.elapsed();
        QVERIFY2(hiddenAfter >= 2300 && hiddenAfter < 4500, qPrintable(QString::number(hiddenAfter)));
    }

    void moving_to_another_control_while_shown_shows_its_hint_at_once()
    {
        open({});
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(Field::Length)));
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(Field::Width)));
        // Waits for the text, since the pop-up is already visible with the previous control's hint
        // and visibility alone would prove nothing.
        QTRY_COMPARE_WITH_TIMEOUT(popup()->text(), QStringLiteral("Width of building"), 3000);
        QVERIFY(popup()->isVisible());
        // 300 ms lies below the 450 ms that a first hint takes at the least, so a second full wait
        // would fail here.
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
        QWidget* edit = window_->control(Field::Length);
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, edit));
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        if (click)
            test::Click(*window_, edit);
        else
            test::Press(*window_, Qt::Key_End);
        // Checked without waiting: the key or click itself must hide the pop-up, long before the
        // hide delay could.
        QVERIFY(!popup()->isVisible());
        QElapsedTimer clock;
        clock.start();
        // Goes to a different control, as in the test above, but the cancelled hint must cost the
        // full delay again: 450 ms or more, where a move between shown hints takes under 300.
        QTest::mouseMove(window_.get(), CentreInWindow(*window_, window_->control(Field::Height)));
        QCoreApplication::processEvents();
        QVERIFY(!popup()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(popup()->isVisible(), 3000);
        QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(popup()->text(), QStringLiteral("Height of building"));
    }

private:
    // Replaces any earlier window, so control pointers taken before the call are no longer valid.
    // Passing {} keeps the default delays, which the timing tests measure.
    void open(HintTiming timing)
    {
        window_ = std::make_unique<MainWindow>(WindowCommands{}, timing);
        QVERIFY(test::ShowActive(*window_));
    }
    // Asks the current window each time rather than keeping a pointer, which would dangle once
    // cleanup or another open destroys that window.
    QLabel* popup() const { return window_->hints().popup(); }

    std::unique_ptr<MainWindow> window_;
    test::ModalWatchdog watchdog_;
};

LIGHTNING_WINDOW_TEST_MAIN(WindowHintsTest)
#include "WindowHintsTest.moc"
