// The assessment's details dialog, opened by its keys: its notes take what
// an assessment file can hold and no more, pasted or typed, say so below
// the field when they leave some out, and what they keep is saved whole.

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include "WindowTestSupport.h"
#include "WorkedBuilding.h"
#include "calculator/Assessment.h"
#include "ui/AssessmentActions.h"

using namespace lightning;

namespace {

// Counted in bytes of UTF-8, not characters, and signed so that it divides and compares with Qt's
// own sizes without mixing signed and unsigned.
constexpr qsizetype Limit = static_cast<qsizetype>(MaxAssessmentTextBytes);

// A file that can't be opened reads as empty text, the same as an empty file.
std::string ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

bool WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    // A short write counts as a failure. The file is closed on return, so the window opened on it
    // next finds the whole text.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// The texts the dialog shows below its fields on labels that are on screen.
QStringList ShownMessages(QDialog& dialog)
{
    QStringList shown;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // A label with a buddy is a field's caption, so it is passed over. A label that is hidden
        // or has no text tells the user nothing and doesn't count as a message either.
        if (label->isVisible() && label->buddy() == nullptr && !label->text().isEmpty())
            shown.append(label->text());
    }
    return shown;
}

QString Repeated(const QString& piece, qsizetype times)
{
    return piece.repeated(times);
}

} // namespace

// Each test writes an assessment file, opens it in the window, edits the notes through
// runInDialog, then checks the details the window holds. The paste and no-break space tests also
// save the file and read it back.
class DetailsDialogWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Run before each test and each data row, so no row starts with the notes or dialog of the
        // one before. The window must be active for the shortcut that opens the dialog to reach
        // it.
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
    }
    void cleanup() { window_.reset(); }

    void a_paste_is_cut_to_what_the_file_holds_data()
    {
        QTest::addColumn<QString>("notes");     // the notes the file opened with
        QTest::addColumn<int>("where");         // the key that places the cursor first
        QTest::addColumn<QString>("pasted");    // on the clipboard
        QTest::addColumn<QString>("expected");  // the notes after the paste
        QTest::addColumn<bool>("cut");          // and whether the dialog says so
        const QString x = QStringLiteral("x");
        QTest::newRow("1 MiB on one line") << QString() << int(Qt::Key_End) << Repeated(x, 1 << 20)
                                           << Repeated(x, Limit) << true;
        QTest::newRow("300,000 characters on one line")
            << QString() << int(Qt::Key_End) << Repeated(x, 300000) << Repeated(x, Limit) << true;
        // Bytes of UTF-8, as the file counts them, not characters; never
        // half a letter.
        QTest::newRow("two-byte letters") << QString() << int(Qt::Key_End) << Repeated(QStringLiteral("é"), 40000)
                                          << Repeated(QStringLiteral("é"), Limit / 2) << true;
        // The limit needn't be a multiple of the letter's size: 65536 / 3 is 21845 letters, and
        // the one byte left over stays unused.
        QTest::newRow("three-byte letters") << QString() << int(Qt::Key_End)
                                            << Repeated(QStringLiteral("€"), 30000)
                                            << Repeated(QStringLiteral("€"), Limit / 3) << true;
        // This letter takes four bytes of UTF-8 and two UTF-16 units. After "ab", 65534 bytes are
        // left, room for 16383 letters with two bytes over, so a cut made by bytes alone would
        // fall inside a letter.
        QTest::newRow("a letter beyond the BMP is not split")
            << QString() << int(Qt::Key_End) << QStringLiteral("ab") + Repeated(QStringLiteral("\U0001D11E"), 20000)
            << QStringLiteral("ab") + Repeated(QStringLiteral("\U0001D11E"), (Limit - 2) / 4) << true;
        // The 60000 bytes already there count against the limit, so of the 1048576 pasted only
        // 65536 - 60000 = 5536 are kept.
        QTest::newRow("after notes already there")
            << Repeated(QStringLiteral("n"), 60000) << int(Qt::Key_End) << Repeated(x, 1 << 20)
            << Repeated(QStringLiteral("n"), 60000) + Repeated(x, Limit - 60000) << true;
        // Ctrl+A selects the old notes, and the paste replaces them. Their 60000 bytes must not be
        // counted, or only 5536 would be taken.
        QTest::newRow("over a selection, which makes room")
            << Repeated(QStringLiteral("n"), 60000) << int(Qt::Key_A) << Repeated(x, 1 << 20) << Repeated(x, Limit)
            << true;
        // Each piece is four bytes, the tab and line break one apiece, so 16384 of the 20000
        // pieces fit exactly.
        QTest::newRow("line breaks and tabs count as the file keeps them")
            << QString() << int(Qt::Key_End) << Repeated(QStringLiteral("a\tb\n"), 20000)
            << Repeated(QStringLiteral("a\tb\n"), Limit / 4) << true;
        QTest::newRow("what fits is pasted whole, without a word")
            << QStringLiteral("roof") << int(Qt::Key_End) << QStringLiteral(" checked\nby J. Doe")
            << QStringLiteral("roof checked\nby J. Doe") << false;
        QTest::newRow("exactly the limit fits") << QString() << int(Qt::Key_End) << Repeated(x, Limit)
                                                << Repeated(x, Limit) << false;
    }
    void a_paste_is_cut_to_what_the_file_holds()
    {
        QFETCH(QString, notes);
        QFETCH(int, where);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        QFETCH(bool, cut);
        const QString path = dir_.filePath(QStringLiteral("notes.lrisk"));
        Assessment assessment = test::WorkedAssessment(CurrentRegionalMarks());
        assessment.details.notes = notes.toStdString();
        QVERIFY(WriteText(path, WriteAssessment(assessment)));
        QVERIFY(window_->assessment().open(path));

        QApplication::clipboard()->setText(pasted);
        QString held;
        QStringList messages;
        qint64 milliseconds = -1;
        runInDialog([&](QDialog& dialog) {
            auto* field = dialog.findChild<QPlainTextEdit*>();
            field->setFocus(Qt::TabFocusReason);
            // Sent to the dialog's window rather than to the field, so the key goes where the
            // focus is, as a real one does. With Ctrl, End moves to the end of the notes and A
            // selects them all.
            QTest::keyClick(dialog.windowHandle(), static_cast<Qt::Key>(where), Qt::ControlModifier);
            QElapsedTimer clock;
            clock.start();
            QTest::keyClick(dialog.windowHandle(), Qt::Key_V, Qt::ControlModifier);
            // Laid out and painted, as the person pasting waits for it.
            dialog.repaint();
            QCoreApplication::processEvents();
            milliseconds = clock.elapsed();
            held = field->toPlainText();
            // Read while the dialog is still up: once it is accepted its labels are no longer
            // visible, and the list would come back empty.
            messages = ShownMessages(dialog);
        });
        // The time is only logged; no check depends on it.
        qInfo("paste of %lld characters: %lld ms", static_cast<long long>(pasted.size()),
              static_cast<long long>(milliseconds));
        QVERIFY2(held.toUtf8().size() <= Limit, QByteArray::number(held.toUtf8().size()));
        // Half a surrogate pair would not show in the byte count above, since the conversion to
        // UTF-8 replaces it.
        QVERIFY(held.isValidUtf16());
        // Sizes first, as a short, readable failure. The texts are then compared with QVERIFY,
        // which doesn't print them.
        QCOMPARE(held.size(), expected.size());
        QVERIFY(held == expected);
        if (cut) {
            QCOMPARE(messages.size(), 1);
            QVERIFY2(messages[0].contains(QStringLiteral("cut")) && messages[0].contains(QStringLiteral("64 KiB")),
                     qPrintable(messages[0]));
        } else {
            QCOMPARE(messages, QStringList());
        }
        // What the notes kept is saved, and opens again.
        QCOMPARE(window_->assessment().details().notes, expected.toStdString());
        QVERIFY(window_->assessment().save(path));
        QCOMPARE(ReadAssessment(ReadText(path)).details.notes, expected.toStdString());
    }

    // Full notes take no more letters or line breaks from the keys, and
    // say why; room again after a deletion takes them.
    void typing_stops_at_what_the_file_holds()
    {
        const QString path = dir_.filePath(QStringLiteral("full.lrisk"));
        Assessment assessment = test::WorkedAssessment(CurrentRegionalMarks());
        // One byte short of full, so the first letter typed fits and the next does not.
        assessment.details.notes = std::string(static_cast<std::size_t>(Limit) - 1, 'n');
        QVERIFY(WriteText(path, WriteAssessment(assessment)));
        QVERIFY(window_->assessment().open(path));
        QStringList before;
        QStringList after;
        runInDialog([&](QDialog& dialog) {
            auto* field = dialog.findChild<QPlainTextEdit*>();
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_A); // the last byte there is room for
            before = ShownMessages(dialog);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_B);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
            // Sent with its text, so the field is given the letter itself. It needs two bytes
            // where none is free.
            QTest::sendKeyEvent(QTest::Click, dialog.windowHandle(), Qt::Key_Eacute, QStringLiteral("é"),
                                Qt::NoModifier);
            after = ShownMessages(dialog);
            // Takes back the "a", which frees one byte for the "c". Had the "b", the line break or
            // the "é" got in, the notes compared below would differ.
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Backspace);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_C);
        });
        QCOMPARE(before, QStringList());
        // Three refused keys leave one message, not three.
        QCOMPARE(after.size(), 1);
        QVERIFY2(after[0].contains(QStringLiteral("64 KiB")), qPrintable(after[0]));
        QCOMPARE(window_->assessment().details().notes, std::string(static_cast<std::size_t>(Limit) - 1, 'n') + "c");
    }

    // A note's no-break spaces and line breaks are saved as typed, pasted
    // or opened: none becomes a blank on the way through the form.
    void notes_keep_their_no_break_spaces()
    {
        const QString path = dir_.filePath(QStringLiteral("spaces.lrisk"));
        Assessment assessment = test::WorkedAssessment(CurrentRegionalMarks());
        // QPlainTextEdit::toPlainText gives a no-break space back as an ordinary one, so notes
        // read from the field that way would fail this test.
        assessment.details.notes = "10\u00A0m roof\nchecked";
        QVERIFY(WriteText(path, WriteAssessment(assessment)));
        QVERIFY(window_->assessment().open(path));

        QApplication::clipboard()->setText(QStringLiteral("\u00A0by\u00A0J.\u2028Doe"));
        runInDialog([&](QDialog& dialog) {
            auto* field = dialog.findChild<QPlainTextEdit*>();
            field->setFocus(Qt::TabFocusReason);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(dialog.windowHandle(), Qt::Key_V, Qt::ControlModifier);
            QTest::sendKeyEvent(QTest::Click, dialog.windowHandle(), Qt::Key_nobreakspace, QStringLiteral("\u00A0"),
                                Qt::NoModifier);
        });
        // The opened text, then the paste with its U+2028 line separator now a plain line break,
        // then the no-break space typed last.
        const std::string expected = "10\u00A0m roof\nchecked\u00A0by\u00A0J.\nDoe\u00A0";
        QCOMPARE(window_->assessment().details().notes, expected);
        QVERIFY(window_->assessment().save(path));
        QCOMPARE(ReadAssessment(ReadText(path)).details.notes, expected);
    }

private:
    // Opens the details dialog with Ctrl+Shift+D, runs `inDialog` in it once
    // it is up, then confirms it with OK.
    void runInDialog(const std::function<void(QDialog&)>& inDialog)
    {
        bool ran = false;
        QTimer poll;
        poll.setInterval(50);
        // Connected and started before the keys are pressed, because the press doesn't return
        // until the dialog has closed; the timer fires from the dialog's own event loop.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            // Waits for the dialog to be active as well as open, since keys sent earlier might not
            // reach its field.
            if (dialog == nullptr || ran || !dialog->isActiveWindow())
                return;
            // Set before `inDialog` runs, which may process events itself: a second tick then must
            // not start it again.
            ran = true;
            poll.stop();
            inDialog(*dialog);
            dialog->accept();
        });
        poll.start();
        test::Press(*window_, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(ran);
    }

    std::unique_ptr<MainWindow> window_;
    // Shared by all the tests and rows, which is why WriteText truncates: each paste row writes
    // its notes.lrisk over the last one.
    QTemporaryDir dir_;
};

LIGHTNING_WINDOW_TEST_MAIN(DetailsDialogWindowTest)
#include "DetailsDialogWindowTest.moc"
