// The shell around the window: every error that a command raises is caught
// by the event-loop guard and shown, the loop goes on, the floating-point
// unit is clean again, and the error dialog looks and behaves as designed.

#include <cfloat>
#include <cstdlib>
#include <stdexcept>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include "app/ApplicationTitle.h"
#include "model/Errors.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"
#include "WindowTestSupport.h"

using namespace lightning;

namespace {

// Two kinds are thrown as they stand; the other three come out of real long double arithmetic, so
// they also put the floating-point unit to the test.
enum class Raise { ConvertError, ZeroDivide, InvalidOp, Overflow, StdError };

// Raises the error of the given kind from inside a command. For the arithmetic kinds the throw is
// left to Divide and Multiply: if one of them returned a value instead, this function would simply
// return, nothing would be recorded, and the count of messages would fail the test.
void RaiseError(Raise kind)
{
    switch (kind) {
    case Raise::ConvertError:
        throw EConvertError("'x' is not a valid floating point value");
    case Raise::ZeroDivide:
        // A finite number over zero is a division by zero, while 0/0 below has no defined result
        // and counts as an invalid operation, with a message of its own.
        Divide(1.0L, 0.0L);
        break;
    case Raise::InvalidOp:
        Divide(0.0L, 0.0L);
        break;
    case Raise::Overflow:
        // Twice the largest finite long double has no finite value, so the product overflows.
        Multiply(LDBL_MAX, 2.0L);
        break;
    case Raise::StdError:
        throw std::runtime_error("Out of memory");
    }
}

// What the error box looked like while it was open. The box is gone by the time the checks run, so
// its properties are copied here; the defaults fail those checks if no box ever came.
struct DialogSeen {
    bool shown = false;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool okButton = false;
    bool applicationModal = false;
};

} // namespace

class ShellGuardTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test function and again before each data row, so the counters start from
    // zero every time. raise_ and grab_ are not set back here: a test that changes them must not
    // count on their old values.
    void init()
    {
        // Fixed marks keep the tests independent of the machine's locale, and undo what the locale
        // test leaves behind.
        SetRegionalMarks({.decimal = ".", .group = ","});
        computed_ = 0;
        reset_ = 0;
        // The commands read raise_ and grab_ when they run, not when the window is built, so a
        // test can still choose the error after init().
        window_ = std::make_unique<MainWindow>(WindowCommands{
            .computeRisks = [this](CalculatorFace&) {
                // Counted before the error is raised, since nothing after RaiseError is reached:
                // computed_ counts runs begun, not runs finished.
                ++computed_;
                if (grab_)
                    window_->control(Field::ComputeButton)->grabMouse();
                RaiseError(raise_);
            },
            .resetValues = [this](CalculatorFace&) { ++reset_; },
        });
        QVERIFY(test::ShowActive(*window_));
    }
    // Qt Test calls this after a failed check too, so no window lives on into the next row.
    void cleanup() { window_.reset(); }

    void title_and_display_name_come_from_the_program_file()
    {
        // The expected title comes from the same function, so this shows only that its result
        // reaches the application; ShellRulesTest checks the rule itself.
        const QString expected =
            QString::fromStdString(ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()));
        QCOMPARE(test::App().title(), expected);
        QCOMPARE(QGuiApplication::applicationDisplayName(), expected);
        QVERIFY(!QGuiApplication::windowIcon().isNull());
        // value(0) gives an invalid size for an icon without sizes, so that case fails the
        // comparison instead of reading past the list.
        QCOMPARE(QGuiApplication::windowIcon().availableSizes().value(0), QSize(32, 32));
        QCOMPARE(window_->windowTitle(), QStringLiteral("Zuzizodir Ive Veva Zavedozedi"));
    }

    void every_error_of_a_command_is_shown_and_the_loop_goes_on_data()
    {
        QTest::addColumn<int>("raise");
        QTest::addColumn<QString>("message");
        // These messages have no full stop: the recorder sees the text as raised, and the dot
        // belongs to the dialog, tested further down.
        QTest::newRow("EConvertError") << int(Raise::ConvertError) << "'x' is not a valid floating point value";
        QTest::newRow("EZeroDivide") << int(Raise::ZeroDivide) << "Floating point division by zero";
        QTest::newRow("EInvalidOp") << int(Raise::InvalidOp) << "Invalid floating point operation";
        QTest::newRow("EOverflow") << int(Raise::Overflow) << "Floating point overflow";
        QTest::newRow("a standard library error") << int(Raise::StdError) << "Out of memory";
    }
    void every_error_of_a_command_is_shown_and_the_loop_goes_on()
    {
        QFETCH(int, raise);
        QFETCH(QString, message);
        test::ErrorRecorder errors;
        raise_ = static_cast<Raise>(raise);
        test::Press(*window_, Qt::Key_Return);
        QCOMPARE(computed_, 1);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(errors.messages[0]), message);
        // The error must not leave a changed control word behind, or later calculations would run
        // under other rounding or exception settings.
        QCOMPARE(CurrentControlWord(), LoadedControlWord);
        // The window goes on taking input.
        test::Click(*window_, window_->control(Field::ComputeButton));
        QCOMPARE(computed_, 2);
        QCOMPARE(errors.messages.size(), std::size_t{2});
        // The click moved the focus to the button, and showing the error must not take it away
        // again.
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::ComputeButton));
    }

    void an_error_ends_the_mouse_capture()
    {
        test::ErrorRecorder errors;
        // The command grabs the mouse and then throws, so it has no chance to release the grab
        // itself.
        grab_ = true;
        raise_ = Raise::ConvertError;
        test::Click(*window_, window_->control(Field::ComputeButton));
        // Set back before the first check, because a failing QCOMPARE leaves the function at once
        // and init() does not clear the flag.
        grab_ = false;
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY(QWidget::mouseGrabber() == nullptr);
    }

    void error_dialog_has_the_title_the_error_icon_one_ok_and_the_full_stop_data()
    {
        QTest::addColumn<int>("raise");
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Field>("focusAfter");
        // Enter leaves the focus in the edit where it was, while a click takes it to the button;
        // closing the box must return it to that same control.
        QTest::newRow("Enter in an edit, EZeroDivide")
            << int(Raise::ZeroDivide) << false << "Floating point division by zero." << Field::ThunderDays;
        QTest::newRow("click on Compute Risks, EConvertError")
            << int(Raise::ConvertError) << true << "'x' is not a valid floating point value."
            << Field::ComputeButton;
        QTest::newRow("Enter in an edit, EInvalidOp")
            << int(Raise::InvalidOp) << false << "Invalid floating point operation." << Field::ThunderDays;
    }
    void error_dialog_has_the_title_the_error_icon_one_ok_and_the_full_stop()
    {
        QFETCH(int, raise);
        QFETCH(bool, byClick);
        QFETCH(QString, text);
        QFETCH(Field, focusAfter);
        raise_ = static_cast<Raise>(raise);
        // The Enter rows expect the focus back here at the end, so the test waits until it is here
        // at the start.
        QTRY_COMPARE(QApplication::focusWidget(), window_->control(Field::ThunderDays));

        DialogSeen seen;
        // Stays -1 if the poll never gets as far as reading the counter, which the check for 0
        // then reports.
        int resetWhileOpen = -1;
        // The press or click below does not return while the box is open, so the box has to be
        // examined and closed by a timer that fires inside its event loop.
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // The cast also gives null for a modal widget of another kind. The check of seen.shown
            // stops a second pass, as the input sent below may let the timer fire again.
            if (box == nullptr || seen.shown)
                return;
            seen.shown = true;
            seen.caption = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            seen.buttons = static_cast<int>(box->buttons().size());
            seen.okButton = box->button(QMessageBox::Ok) != nullptr;
            seen.applicationModal = box->windowModality() == Qt::ApplicationModal;
            // The main window takes no input while the box is open: a click
            // as the desktop delivers it, to the window at the button.
            QWidget* reset = window_->control(Field::ResetButton);
            QTest::mouseClick(window_->windowHandle(), Qt::LeftButton, {},
                              reset->mapTo(window_.get(), reset->rect().center()));
            test::Press(*window_, Qt::Key_Return);
            // Read while the box is still open; reset_ is checked once more after it closes, in
            // case the click was only held back and delivered later.
            resetWhileOpen = reset_;
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        poll.start();
        if (byClick)
            test::Click(*window_, window_->control(Field::ComputeButton));
        else
            test::Press(*window_, Qt::Key_Return);
        poll.stop();

        QVERIFY(seen.shown);
        QCOMPARE(seen.caption, test::App().title());
        QCOMPARE(seen.text, text);
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, 1);
        QVERIFY(seen.okButton);
        QVERIFY(seen.applicationModal);
        QCOMPARE(resetWhileOpen, 0);
        QCOMPARE(reset_, 0);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        // Activation and focus come back through window events after the box closes, so both are
        // waited for.
        QTRY_COMPARE(QApplication::activeWindow(), window_.get());
        QTRY_COMPARE(QApplication::focusWidget(), window_->control(focusAfter));
        QCOMPARE(CurrentControlWord(), LoadedControlWord);
    }

    void a_locale_change_reloads_the_regional_marks()
    {
        // Both marks differ from those of the C locale, so an event that was ignored would show.
        SetRegionalMarks({.decimal = ",", .group = "."});
        const QByteArray saved = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        QEvent change(QEvent::LocaleChange);
        // sendEvent delivers before it returns, so the new marks can be read at once, while LC_ALL
        // is still "C".
        QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
        const RegionalMarks marks = CurrentRegionalMarks();
        // A null value means the variable was not set at all, which differs from set but empty;
        // each is restored as it was.
        if (saved.isNull())
            qunsetenv("LC_ALL");
        else
            qputenv("LC_ALL", saved);
        QCOMPARE(QString::fromStdString(marks.decimal), QStringLiteral("."));
        QCOMPARE(QString::fromStdString(marks.group), QString());
    }

private:
    std::unique_ptr<MainWindow> window_;
    int computed_ = 0;
    int reset_ = 0;
    Raise raise_ = Raise::ConvertError;
    bool grab_ = false;
};

LIGHTNING_WINDOW_TEST_MAIN(ShellGuardTest)
#include "ShellGuardTest.moc"
