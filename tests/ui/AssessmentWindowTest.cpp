// The assessment file in the window: opened, saved, copied, dropped and
// reported, by its keys and its context menu; bad files and failed saves
// change nothing.

#include <csignal>
#include <fstream>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPushButton>
#include <QComboBox>
#include <QMessageBox>
#include <QDirIterator>
#include <filesystem>
#include <QScopeGuard>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "../app/FifoWriter.h"
#include "WindowTestSupport.h"
#include "WorkedBuilding.h"
#include "calculator/Assessment.h"
#include "calculator/Commands.h"
#include "calculator/OutputFields.h"
#include "calculator/RunListing.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "ui/AssessmentActions.h"
#include "ui/ReportPrinting.h"

using namespace lightning;

namespace {

using F = TextField;

std::string ReadText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

void WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// The worked building typed under `marks`, its height a fraction.
Assessment Building(const RegionalMarks& marks)
{
    Assessment assessment = test::WorkedAssessment(marks);
    assessment.inputs[F::Height] = "2" + marks.decimal + "5";
    assessment.inputs.selectItem(Field::TopographyList, 1);
    assessment.inputs.selectItem(Field::ContentsList, 3);
    assessment.details = {"Tower", "Main St 1", "ACME", "J. Doe", "two\nlines"};
    assessment.computed = true;
    return assessment;
}

// Runs `write` while no file of this process may grow past 100 bytes, as on
// a full disk; what it returns.
template <typename Write>
bool UnderFileSizeLimit(Write write)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    getrlimit(RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool written = write();
    setrlimit(RLIMIT_FSIZE, &previous);
    return written;
}

// Answers the dialogs a command shows as a person would, until it ends: a
// file dialog with `name` typed into its field and Enter, the print dialog
// with its "Print to File (PDF)" printer and `name` as the file, and Yes to
// any question (whether to replace a file that is there).
class DialogAnswerer {
public:
    explicit DialogAnswerer(QString name) : name_(std::move(name))
    {
        poll_.setInterval(50);
        // Each answer is queued: one that opens a dialog of its own (Yes to
        // replace a file) waits in it, and a timer is not called again while
        // its call runs.
        QObject::connect(&poll_, &QTimer::timeout, [this] { answer(); });
        poll_.start();
    }

    QStringList seen; // the dialogs answered, by class

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == last_)
            return;
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = question->button(QMessageBox::Yes)) {
                last_ = modal;
                seen << QStringLiteral("question");
                QMetaObject::invokeMethod(yes, &QAbstractButton::click, Qt::QueuedConnection);
            }
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            if (auto* field = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                last_ = modal;
                seen << QStringLiteral("file dialog");
                field->setText(name_);
                QMetaObject::invokeMethod(
                    field, [field] { QTest::keyClick(field, Qt::Key_Return); }, Qt::QueuedConnection);
            }
        } else if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            auto* printers = print->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = print->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (printers == nullptr || file == nullptr)
                return;
            last_ = modal;
            seen << QStringLiteral("print dialog");
            // The file printer is the list's last entry.
            printers->setCurrentIndex(printers->count() - 1);
            file->setText(name_);
            QMetaObject::invokeMethod(print, &QDialog::accept, Qt::QueuedConnection);
        }
    }

    QString name_;
    QTimer poll_;
    QWidget* last_ = nullptr;
};

// The names in a folder, hidden ones too, with their sizes.
QStringList Listing(const QString& folder)
{
    QStringList names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                                 QDir::NoDotAndDotDot, QDir::Name))
        names << entry.fileName() + QLatin1Char(' ') + QString::number(entry.size());
    return names;
}

} // namespace

class AssessmentWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
    }
    void cleanup() { window_.reset(); }

    // Saved by the command line under ",", opened here under the marks in
    // use: the same numbers, a typed list text kept, and the run again.
    void opens_a_file_from_another_tool_and_marks_and_runs_it_again()
    {
        const RegionalMarks& marks = CurrentRegionalMarks();
        const RegionalMarks other = marks.decimal == "," ? RegionalMarks{".", ","} : RegionalMarks{",", "."};
        const QString path = dir_.filePath(QStringLiteral("from-cli.lrisk"));
        WriteText(path, WriteAssessment(Building(other)));

        QVERIFY(window_->assessment().open(path));
        CalculatorFace& face = window_->face();
        QCOMPARE(std::string(face.text(F::Height)), "2" + marks.decimal + "5");
        QCOMPARE(face.listIndex(Field::ContentsList), 3);
        QCOMPARE(face.listIndex(Field::TopographyList), 1);
        QCOMPARE(window_->assessment().details().notes, std::string("two\nlines"));

        // The window shows what the plain record shows for the same inputs.
        CalculatorRecord expected = InputsUnder(Building(other), marks);
        QVERIFY(!TryComputeRisks(expected, marks));
        QCOMPARE(std::string(face.text(F::Risk)), expected[F::Risk]);
        QCOMPARE(std::string(face.text(F::ScaledInverseStrikes)), expected[F::ScaledInverseStrikes]);

        // Not computed, with a typed list text: the text is back, no item
        // chosen, and the figures are those of a window just opened.
        Assessment typed = Building(other);
        typed.computed = false;
        typed.inputs.selectItem(Field::ContentsList, -1, "Strat");
        WriteText(path, WriteAssessment(typed));
        QVERIFY(window_->assessment().open(path));
        QCOMPARE(face.listText(Field::ContentsList), std::string("Strat"));
        QCOMPARE(face.listIndex(Field::ContentsList), -1);
        QCOMPARE(std::string(face.text(F::Risk)), std::string());
        QCOMPARE(std::string(face.text(F::InverseRisk)), std::string("1"));
    }

    // Window -> file -> command line: Ctrl+S writes back where it opened,
    // and the file's inputs give the window's figures on a plain record.
    void ctrl_s_saves_what_the_window_holds()
    {
        const QString path = dir_.filePath(QStringLiteral("round.lrisk"));
        WriteText(path, WriteAssessment(Building(CurrentRegionalMarks())));
        QVERIFY(window_->assessment().open(path));
        window_->control(Field::Height)->setFocus(Qt::TabFocusReason);
        test::Type(*window_, QStringLiteral("7"));
        test::Press(*window_, Qt::Key_Return);
        const std::string risk(window_->face().text(F::Risk));
        test::Press(*window_, Qt::Key_S, Qt::ControlModifier);

        const Assessment saved = ReadAssessment(ReadText(path));
        QCOMPARE(saved.inputs[F::Height], std::string("7"));
        QVERIFY(saved.computed);
        QCOMPARE(saved.details.building, std::string("Tower"));
        CalculatorRecord record = InputsUnder(saved, CurrentRegionalMarks());
        QVERIFY(!TryComputeRisks(record, CurrentRegionalMarks()));
        QCOMPARE(record[F::Risk], risk);
    }

    // Window -> file -> window across marks: saved by a window under ","
    // and opened by one under ".", the same numbers and the same figures.
    void a_window_under_other_marks_opens_what_one_saved()
    {
        const RegionalMarks before = CurrentRegionalMarks();
        const QString path = dir_.filePath(QStringLiteral("marks.lrisk"));
        SetRegionalMarks({",", "."});
        std::string riskUnderComma;
        {
            MainWindow comma;
            WriteText(path, WriteAssessment(Building({",", "."})));
            QVERIFY(comma.assessment().open(path));
            riskUnderComma = std::string(comma.face().text(F::Risk));
            QVERIFY(comma.assessment().save(path));
        }
        SetRegionalMarks({".", ","});
        MainWindow point;
        QVERIFY(point.assessment().open(path));
        const std::string height(point.face().text(F::Height));
        const std::string risk(point.face().text(F::Risk));
        SetRegionalMarks(before);
        QCOMPARE(height, std::string("2.5"));
        QCOMPARE(riskUnderComma, std::string("0,00004089"));
        QVERIFY2(risk == "0.00004089", risk.c_str());
    }

    // Ctrl+O through its file dialog, answered as a user would: the file's
    // name typed into the dialog's own field, then Enter.
    void ctrl_o_opens_the_file_chosen_in_its_dialog()
    {
        const QString path = dir_.filePath(QStringLiteral("dialog.lrisk"));
        WriteText(path, WriteAssessment(Building(CurrentRegionalMarks())));
        QString seen;
        QTimer poll;
        poll.setInterval(100);
        connect(&poll, &QTimer::timeout, this, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr)
                return;
            seen = QString::fromLatin1(modal->metaObject()->className());
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (field == nullptr)
                return;
            poll.stop();
            field->setText(path);
            QTest::keyClick(field, Qt::Key_Return);
        });
        poll.start();
        test::Press(*window_, Qt::Key_O, Qt::ControlModifier);
        QVERIFY2(window_->assessment().path() == path, qPrintable(seen));
        QCOMPARE(std::string(window_->face().text(F::Length)), std::string("10"));
    }

    void a_bad_file_shows_its_error_and_changes_nothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        const QString file = QStringLiteral("file");
        QTest::newRow("not JSON") << file << QByteArray("hello") << QStringLiteral(": not an assessment file (not JSON: unexpected text at line 1, column 1)");
        QTest::newRow("other format") << file << QByteArray("{\"format\": 3}")
                                      << QStringLiteral(": format 3 is not one this program reads");
        QTest::newRow("no inputs")
            << file << QByteArray("{\"format\": 1, \"marks\": {\"decimal\": \".\", \"group\": \",\"}}")
            << QStringLiteral(": the file: \"inputs\" is missing");
        QTest::newRow("unreadable") << QStringLiteral("missing") << QByteArray() << QStringLiteral(": cannot be read");
        // A FIFO is refused before anything waits on it; here a good
        // assessment waits behind it, for a window that would read it.
        QTest::newRow("a FIFO") << QStringLiteral("fifo")
                                << QByteArray::fromStdString(WriteAssessment(Building(CurrentRegionalMarks())))
                                << QStringLiteral(": cannot be read: is not a regular file");
    }
    void a_bad_file_shows_its_error_and_changes_nothing()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        window_->face().setText(F::Height, "42");
        const CalculatorRecord before = InputsOf(window_->face(), CurrentRegionalMarks());
        QString path = dir_.filePath(QStringLiteral("bad.lrisk"));
        std::optional<test::FifoWriter> fifo;
        if (kind == QStringLiteral("missing")) {
            path = dir_.filePath(QStringLiteral("missing/none.lrisk"));
        } else if (kind == QStringLiteral("fifo")) {
            path = dir_.filePath(QStringLiteral("fifo.lrisk"));
            fifo.emplace(QFile::encodeName(path).toStdString(), content.toStdString());
            QVERIFY(fifo->made());
        } else {
            WriteText(path, content.toStdString());
        }

        test::ErrorRecorder errors;
        QVERIFY(!window_->assessment().open(path));
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(QString::fromStdString(errors.messages[0]).startsWith(path + message),
                 errors.messages[0].c_str());
        const CalculatorRecord after = InputsOf(window_->face(), CurrentRegionalMarks());
        QVERIFY(after == before);
        QVERIFY(window_->assessment().path().isEmpty());
    }

    // A save that cannot be written is an error dialog, and the file that
    // was there is kept: here the new file cannot grow past 100 bytes.
    void a_failed_save_keeps_the_file_that_was_there()
    {
        QVERIFY(QDir(dir_.path()).mkpath(QStringLiteral("failed")));
        const QString folder = dir_.filePath(QStringLiteral("failed"));
        const QString path = folder + QStringLiteral("/kept.lrisk");
        WriteText(path, "the old content");
        test::ErrorRecorder errors;

        const bool saved = UnderFileSizeLimit([&] { return window_->assessment().save(path); });

        QVERIFY(!saved);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(errors.messages[0].find("cannot write") != std::string::npos, errors.messages[0].c_str());
        QCOMPARE(ReadText(path), std::string("the old content"));
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.lrisk")});

        QVERIFY(!window_->assessment().save(QStringLiteral("/dev/full")));
        QCOMPARE(errors.messages.size(), std::size_t{2});
    }

    // A save or an export onto what is no regular file (a FIFO, a device)
    // is an error before anything is written, and the thing stays as it
    // was. A reader holds the FIFO open with room for a whole report, so a
    // window that wrote into it would not wait.
    void what_is_no_regular_file_is_never_written_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("target");
        QTest::newRow("Ctrl+S onto the opened file, now a FIFO") << QStringLiteral("ctrl+s") << QStringLiteral("fifo");
        QTest::newRow("an export onto a FIFO") << QStringLiteral("export") << QStringLiteral("fifo");
        QTest::newRow("a save onto a device") << QStringLiteral("save") << QStringLiteral("/dev/null");
        QTest::newRow("an export onto a device") << QStringLiteral("export") << QStringLiteral("/dev/null");
    }
    void what_is_no_regular_file_is_never_written()
    {
        QFETCH(QString, how);
        QFETCH(QString, target);
        const QString opened = dir_.filePath(QStringLiteral("target.lrisk"));
        WriteText(opened, WriteAssessment(Building(CurrentRegionalMarks())));
        QVERIFY(window_->assessment().open(opened));
        int reader = -1;
        QString made;
        // The FIFO goes when the row ends, so no later test meets it.
        const auto removeMade = qScopeGuard([&] {
            if (!made.isEmpty())
                QFile::remove(made);
        });
        if (target == QStringLiteral("fifo")) {
            target = how == QStringLiteral("export") ? dir_.filePath(QStringLiteral("fifo-report.html")) : opened;
            QFile::remove(target);
            made = target;
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            reader = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            QVERIFY(reader >= 0);
            ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
        }

        test::ErrorRecorder errors;
        if (how == QStringLiteral("ctrl+s"))
            test::Press(*window_, Qt::Key_S, Qt::ControlModifier);
        else if (how == QStringLiteral("save"))
            QVERIFY(!window_->assessment().save(target));
        else
            QVERIFY(!window_->assessment().exportReport(target));

        char byte = 0;
        const ssize_t written = reader >= 0 ? ::read(reader, &byte, 1) : 0;
        if (reader >= 0)
            ::close(reader);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(errors.messages[0]),
                 QStringLiteral("cannot write \"") + target + QStringLiteral("\": is not a regular file"));
        QVERIFY(written <= 0);
        QVERIFY(QFileInfo::exists(target) && !QFileInfo(target).isFile());
        QCOMPARE(window_->assessment().path(), opened);
    }

    // Ctrl+E through its dialog: a name without a suffix gets the PDF's,
    // and the PDF's text, read back as a reader's tools read it, holds the
    // details and the figures the window shows.
    void ctrl_e_exports_the_report_named_in_its_dialog()
    {
        const QString assessment = dir_.filePath(QStringLiteral("tower.lrisk"));
        WriteText(assessment, WriteAssessment(Building(CurrentRegionalMarks())));
        QVERIFY(window_->assessment().open(assessment));
        const std::string risk(window_->face().text(F::Risk));
        const QString named = dir_.filePath(QStringLiteral("tower report"));
        QTimer poll;
        poll.setInterval(100);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* field = dialog != nullptr ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (field == nullptr)
                return;
            poll.stop();
            field->setText(named);
            QTest::keyClick(field, Qt::Key_Return);
        });
        poll.start();
        test::Press(*window_, Qt::Key_E, Qt::ControlModifier);

        const QString pdf = named + QStringLiteral(".pdf");
        QVERIFY(ReadText(pdf).starts_with("%PDF-"));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                      QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        for (const char* expected : {"Lightning risk assessment: Tower", "Main St 1", "J. Doe", risk.c_str()})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    }

    // Printing lays the report out on the printer's own page: on Letter,
    // every figure is there as on A4, nothing cut at the narrower page.
    void the_report_prints_on_letter_paper()
    {
        test::TypeWorkedBuilding(window_->face());
        const ReportData data = BuildReportData(InputsOf(window_->face(), CurrentRegionalMarks()),
                                                CurrentRegionalMarks(), {"Letter", "", "", "", ""});
        const QString pdf = dir_.filePath(QStringLiteral("letter.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::Letter));
            writer.setResolution(600);
            PaintReport(ComposeReport(data, {"2026-12-16", "1.0.0"}), writer);
        }
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                                      QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(pdftotext.waitForFinished(30000));
        const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
        auto figures = OutputValues(data.result.window);
        // The report says the window's two colours in words.
        figures[CalculatorRecord::TextFieldCount] = ColourWords(data.result.window.riskColour);
        figures[CalculatorRecord::TextFieldCount + 1] = ColourWords(data.result.window.statusColour);
        for (std::string_view figure : figures)
            QVERIFY2(text.contains(QString::fromUtf8(figure.data(), static_cast<qsizetype>(figure.size())).trimmed()),
                     std::string(figure).c_str());
        QVERIFY(text.contains(QStringLiteral("Mountains > 900m")));
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(pdfinfo.waitForFinished(30000));
        QVERIFY(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains(QStringLiteral("(letter)")));
    }

    // HTML by its name; a report that cannot be written is an error and
    // leaves the file that was there.
    void a_report_is_written_whole_or_not_at_all()
    {
        test::TypeWorkedBuilding(window_->face());
        const QString html = dir_.filePath(QStringLiteral("report.html"));
        QVERIFY(window_->assessment().exportReport(html));
        const std::string written = ReadText(html);
        QVERIFY(written.starts_with("<!DOCTYPE html>"));
        QVERIFY(written.find("<td class=\"figure\" style=\"color: #008000\">0.00001415</td>") != std::string::npos);

        test::ErrorRecorder errors;
        WriteText(html, "the old report");
        const bool exported = UnderFileSizeLimit([&] { return window_->assessment().exportReport(html); });
        QVERIFY(!exported);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(errors.messages[0].find("cannot write") != std::string::npos, errors.messages[0].c_str());
        QCOMPARE(ReadText(html), std::string("the old report"));
    }

    // Export and print to a file, through their dialogs, onto the file the
    // window has open, by any name of it: refused with a message before
    // anything is written, the file and its folder as they were, the window
    // open and as it was. Before, the report replaced the assessment, and
    // the window, with nothing changed since the file, closed unasked.
    void a_report_never_replaces_the_open_assessment_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("name");
        for (const char* how : {"export", "print"}) {
            QTest::newRow((std::string(how) + ": the same name").c_str()) << how << "open.lrisk";
            QTest::newRow((std::string(how) + ": another spelling").c_str()) << how << "sub/../open.lrisk";
            QTest::newRow((std::string(how) + ": a symbolic link").c_str()) << how << "link.lrisk";
            QTest::newRow((std::string(how) + ": a hard link").c_str()) << how << "hard.lrisk";
        }
    }
    void a_report_never_replaces_the_open_assessment()
    {
        QFETCH(QString, how);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString opened = folder.filePath(QStringLiteral("open.lrisk"));
        const std::string content = WriteAssessment(Building(CurrentRegionalMarks()));
        WriteText(opened, content);
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(QStringLiteral("open.lrisk"), folder.filePath(QStringLiteral("link.lrisk"))));
        std::filesystem::create_hard_link(opened.toStdString(), folder.filePath(QStringLiteral("hard.lrisk")).toStdString());
        QVERIFY(window_->assessment().open(opened));
        const CalculatorRecord shown = InputsOf(window_->face(), CurrentRegionalMarks());
        const QStringList before = Listing(folder.path());

        test::ErrorRecorder errors;
        const QString target = folder.path() + QLatin1Char('/') + name;
        {
            DialogAnswerer answers(target);
            if (how == QStringLiteral("export"))
                test::Press(*window_, Qt::Key_E, Qt::ControlModifier);
            else
                test::Press(*window_, Qt::Key_P, Qt::ControlModifier);
            QVERIFY2(answers.seen.contains(how == QStringLiteral("export") ? QStringLiteral("file dialog")
                                                                          : QStringLiteral("print dialog")),
                     qPrintable(answers.seen.join(QStringLiteral(", "))));
        }

        QCOMPARE(errors.messages.size(), std::size_t{1});
        const QString said = QString::fromStdString(errors.messages[0]);
        QVERIFY2(said.contains(QStringLiteral("it is the open assessment file \"") + opened +
                               QStringLiteral("\", which writing it would replace; name another file")),
                 qPrintable(said));
        QCOMPARE(ReadText(opened), content);
        QCOMPARE(Listing(folder.path()), before);
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("link.lrisk"))).isSymLink());
        // The window as it was: open, its file, its inputs, nothing to save.
        QCoreApplication::processEvents();
        QVERIFY(window_->isVisible());
        QCOMPARE(window_->assessment().path(), opened);
        QVERIFY(InputsOf(window_->face(), CurrentRegionalMarks()) == shown);
        QVERIFY(!window_->assessment().hasUnsavedChanges());

        // Another name is written, whole: the refusal is for the open file only.
        const QString other = folder.filePath(QStringLiteral("report.pdf"));
        {
            DialogAnswerer answers(other);
            test::Press(*window_, how == QStringLiteral("export") ? Qt::Key_E : Qt::Key_P, Qt::ControlModifier);
        }
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY(ReadText(other).starts_with("%PDF-"));
        QCOMPARE(ReadText(opened), content);
    }

    // The open file replaced by another program (as the report once
    // replaced it) or removed: closing the unchanged window asks, since it
    // holds the only copy; Cancel keeps it, Save writes the file again.
    void closing_asks_when_the_open_file_no_longer_holds_the_assessment_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("replaced by a PDF") << "pdf";
        QTest::newRow("removed") << "removed";
    }
    void closing_asks_when_the_open_file_no_longer_holds_the_assessment()
    {
        QFETCH(QString, what);
        QTemporaryDir folder;
        const QString opened = folder.filePath(QStringLiteral("open.lrisk"));
        WriteText(opened, WriteAssessment(Building(CurrentRegionalMarks())));
        QVERIFY(window_->assessment().open(opened));
        QVERIFY(!window_->assessment().hasUnsavedChanges());
        if (what == QStringLiteral("pdf"))
            WriteText(opened, "%PDF-1.4\n%%EOF\n");
        else
            QVERIFY(QFile::remove(opened));

        QString asked;
        QMessageBox::StandardButton answer = QMessageBox::Cancel;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (question == nullptr || question->button(answer) == nullptr || !asked.isEmpty())
                return;
            asked = question->text();
            QMetaObject::invokeMethod(question->button(answer), &QAbstractButton::click, Qt::QueuedConnection);
        });
        poll.start();
        test::Press(*window_, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!asked.isEmpty());
        QCOMPARE(asked, QStringLiteral("\"open.lrisk\" no longer holds this assessment. Save it before closing?"));
        QVERIFY(window_->isVisible());

        asked.clear();
        answer = QMessageBox::Save;
        test::Press(*window_, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!asked.isEmpty());
        QVERIFY(!window_->isVisible());
        QCOMPARE(ReadAssessment(ReadText(opened)).inputs[F::Height],
                 std::string(window_->face().text(F::Height)));
    }

    // Save As onto the open file by another of its names is a plain save of
    // that file, which keeps its name in the window.
    void save_as_onto_the_open_file_saves_it_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("the same name") << "open.lrisk";
        QTest::newRow("another spelling") << "sub/../open.lrisk";
        QTest::newRow("a symbolic link") << "link.lrisk";
        QTest::newRow("a hard link") << "hard.lrisk";
    }
    void save_as_onto_the_open_file_saves_it()
    {
        QFETCH(QString, name);
        QTemporaryDir folder;
        const QString opened = folder.filePath(QStringLiteral("open.lrisk"));
        WriteText(opened, WriteAssessment(Building(CurrentRegionalMarks())));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("sub")));
        QVERIFY(QFile::link(QStringLiteral("open.lrisk"), folder.filePath(QStringLiteral("link.lrisk"))));
        std::filesystem::create_hard_link(opened.toStdString(), folder.filePath(QStringLiteral("hard.lrisk")).toStdString());
        QVERIFY(window_->assessment().open(opened));
        window_->face().setText(F::Height, "7");

        test::ErrorRecorder errors;
        {
            DialogAnswerer answers(folder.path() + QLatin1Char('/') + name);
            test::Press(*window_, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QVERIFY2(errors.messages.empty(), errors.messages.empty() ? "" : errors.messages[0].c_str());
        QCOMPARE(ReadAssessment(ReadText(opened)).inputs[F::Height], std::string("7"));
        QCOMPARE(window_->assessment().path(), opened);
        QVERIFY(!window_->assessment().hasUnsavedChanges());
        QVERIFY(QFileInfo(folder.filePath(QStringLiteral("link.lrisk"))).isSymLink());
    }

    void ctrl_shift_c_copies_the_command_lines_compute_text()
    {
        test::TypeWorkedBuilding(window_->face());
        QApplication::clipboard()->clear();
        test::Press(*window_, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString copied = QApplication::clipboard()->text();
        std::string expected;
        AppendReport(expected, RunComputeRisks(InputsOf(window_->face(), CurrentRegionalMarks()), CurrentRegionalMarks()));
        QCOMPARE(copied.toStdString(), expected);
        QVERIFY(copied.contains(QStringLiteral("Verdict: optional")));
    }

    // Details are typed in their dialog (Ctrl+Shift+D) and saved with the file.
    void the_details_dialog_edits_what_is_saved()
    {
        QTimer::singleShot(200, [] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            dialog->findChildren<QLineEdit*>().at(0)->setText(QStringLiteral("Warehouse <3> & \"B\""));
            dialog->findChild<QPlainTextEdit*>()->setPlainText(QStringLiteral("roof\nchecked"));
            dialog->accept();
        });
        test::Press(*window_, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(window_->assessment().details().building, std::string("Warehouse <3> & \"B\""));
        const QString path = dir_.filePath(QStringLiteral("details.lrisk"));
        QVERIFY(window_->assessment().save(path));
        const Assessment saved = ReadAssessment(ReadText(path));
        QCOMPARE(saved.details.notes, std::string("roof\nchecked"));
        QVERIFY(!saved.computed);
    }

    // The window's context menu offers the seven commands, and closing it
    // leaves Enter as it was.
    void the_context_menu_offers_the_commands()
    {
        QMenu* shown = nullptr;
        QStringList texts;
        QTimer poll;
        poll.setInterval(50);
        connect(&poll, &QTimer::timeout, [&] {
            shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (shown == nullptr)
                return;
            for (QAction* action : shown->actions())
                texts.append(action->text() + QLatin1Char('\t') + action->shortcut().toString());
            shown->close();
            poll.stop();
        });
        poll.start();
        // A right click on the bare area between the buttons and the lists.
        QTest::mouseClick(window_->windowHandle(), Qt::RightButton, {}, QPoint(280, 140));
        QTRY_VERIFY_WITH_TIMEOUT(shown != nullptr, 3000);
        QCOMPARE(texts, (QStringList{QStringLiteral("&Open…\tCtrl+O"), QStringLiteral("&Save\tCtrl+S"),
                                     QStringLiteral("Save &As…\tCtrl+Shift+S"),
                                     QStringLiteral("Assessment &Details…\tCtrl+Shift+D"),
                                     QStringLiteral("&Copy Results\tCtrl+Shift+C"),
                                     QStringLiteral("&Export Report…\tCtrl+E"),
                                     QStringLiteral("&Print Report…\tCtrl+P")}));
        test::ErrorRecorder errors;
        window_->control(Field::ThunderDays)->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Return);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QVERIFY2(errors.messages[0] == "Floating point division by zero", errors.messages[0].c_str());
    }

    void a_dropped_file_opens_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("plain") << QByteArray("dropped.lrisk");
        QTest::newRow("UTF-8") << QByteArray("d\xc3\xa9p\xc3\xb4t.lrisk");
        // A name that is no UTF-8: the drag spells it "lat%E9.lrisk".
        QTest::newRow("Latin-1 byte") << QByteArray("lat\xe9.lrisk");
    }

    void a_dropped_file_opens()
    {
        QFETCH(QByteArray, name);
        const QByteArray path = QFile::encodeName(dir_.path()) + '/' + name;
        // The temporary folder cannot remove a name it cannot decode.
        const auto removeFile = qScopeGuard([&] { std::remove(path.constData()); });
        {
            std::ofstream file(path.toStdString(), std::ios::binary);
            file << WriteAssessment(Building(CurrentRegionalMarks()));
            QVERIFY(file.good());
        }
        QMimeData data;
        data.setUrls({QUrl::fromEncoded("file://" + path.toPercentEncoding("/"))});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &enter);
        QVERIFY(enter.isAccepted());
        test::ErrorRecorder errors;
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window_.get(), &drop);
        QVERIFY2(errors.messages.empty(), errors.messages.empty() ? "" : errors.messages[0].c_str());
        QCOMPARE(window_->assessment().filePath(), path.toStdString());
        QCOMPARE(std::string(window_->face().text(F::ThunderDays)), std::string("30"));
    }

private:
    std::unique_ptr<MainWindow> window_;
    QTemporaryDir dir_;
};

LIGHTNING_WINDOW_TEST_MAIN(AssessmentWindowTest)
#include "AssessmentWindowTest.moc"
