/*
 * Carries out the window's commands for opening, saving, reporting and copying, with changes_ as
 * the shared record of the open file's path, its details and the assessment as it stands. Opening
 * asks mayDiscard first, then openUnchecked reads the file, fills the face and records the path.
 * Each way of saving ends in saveFile. Paths travel as bytes in std::string and become QString for
 * dialogs and messages. Work on files, printers and the clipboard runs inside RunReportingFailure,
 * so a throw ends the command and callers get false.
 */
#include "ui/AssessmentActions.h"

#include <filesystem>
#include <string>
#include <system_error>

#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QWidget>

#include "calculator/RunListing.h"
#include "numtext/RegionalMarks.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "report/ReportData.h"
#include "ui/CommandFailedEvent.h"
#include "ui/DialogFocus.h"
#include "ui/NotesEdit.h"
#include "ui/RecentFiles.h"
#include "ui/ReportPrinting.h"
#include "ui/WindowMenus.h"

namespace lightning {

namespace {

const QString FileFilter = QStringLiteral("Lightning risk assessments (*.lrisk);;All files (*)");
// exportChosen looks for "HTML" at the start of the chosen filter, so that entry's wording
// matters.
const QString ReportFilter = QStringLiteral("PDF (*.pdf);;HTML (*.html)");

// The report of "site.lrisk" is offered as "site.pdf" beside it.
QString ReportPathHint(const QString& assessmentPath)
{
    // Without a file there is no name to build on; the hint would come out as a bare ".pdf".
    if (assessmentPath.isEmpty())
        return {};
    const QFileInfo file(assessmentPath);
    // Only the last suffix is dropped: "site.v2.lrisk" gives "site.v2.pdf".
    return file.dir().filePath(file.completeBaseName() + QStringLiteral(".pdf"));
}

std::string LocalPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString FromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Whether the file at `path` still reads as an assessment.
bool HoldsAnAssessment(const std::string& path)
{
    try {
        // Only whether reading throws counts; the assessment read is dropped, not compared with
        // the window's.
        ReadRegularAssessmentFile(path);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The details in a small form of their own; true when confirmed.
bool EditDetails(QWidget* parent, AssessmentDetails& details)
{
    // Made before the dialog, so it is destroyed after the dialog is gone.
    const DialogFocus back(parent);
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Assessment details"));
    auto* form = new QFormLayout(&dialog);
    // Ties each caption to the string it edits, so that one table both fills the form and writes
    // it back.
    struct Field {
        const char* caption;
        std::string* value;
        QLineEdit* edit = nullptr;
    };
    // The letter after each ampersand is the field's Alt key and must differ from the others:
    // Address has A, so Assessor takes S.
    Field fields[] = {{"&Building or project", &details.building},
                      {"&Address", &details.address},
                      {"&Client", &details.client},
                      {"A&ssessor", &details.assessor}};
    for (Field& field : fields) {
        field.edit = new QLineEdit(FromUtf8(*field.value), &dialog);
        // The limit counts UTF-16 units, not bytes: 1000 letters "é" fill the field and make 2000
        // bytes of UTF-8.
        field.edit->setMaxLength(1000);
        form->addRow(QString::fromUtf8(field.caption), field.edit);
    }
    auto* notes = new NotesEdit(FromUtf8(details.notes), &dialog);
    // Tab moves on to the buttons instead of going into the notes as a character.
    notes->setTabChangesFocus(true);
    form->addRow(QStringLiteral("&Notes"), notes);
    // Below the notes, what they could not take; gone with the next change.
    auto* refused = new QLabel(&dialog);
    refused->setWordWrap(true);
    refused->hide();
    // The cast picks the overload that takes a label widget, which a plain nullptr would leave
    // ambiguous; with no label the message stands in the field column.
    form->addRow(static_cast<QWidget*>(nullptr), refused);
    QObject::connect(notes, &NotesEdit::refused, refused, [refused](const QString& message) {
        refused->setText(message);
        refused->show();
    });
    QObject::connect(notes, &QPlainTextEdit::textChanged, refused, &QLabel::hide);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    // The strings are written only after this point, so Cancel leaves `details` as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // One line each but the notes: a line break pasted in becomes a blank.
    for (Field& field : fields)
        *field.value = field.edit->text().replace(QLatin1Char('\n'), QLatin1Char(' ')).toStdString();
    details.notes = notes->notesText().toStdString();
    return true;
}

} // namespace

// The window owns this object as its parent. `face` is kept by reference and must outlive it.
// `computeRisks` may be empty: a computed file then opens with its inputs only.
AssessmentActions::AssessmentActions(QWidget* window, CalculatorFace& face, std::function<void()> computeRisks)
    : QObject(window), window_(window), face_(face), computeRisks_(std::move(computeRisks)), changes_(face)
{
}

bool AssessmentActions::open(const QString& path)
{
    return openFile(LocalPath(path));
}

QString AssessmentActions::path() const
{
    return QFile::decodeName(QByteArray::fromStdString(changes_.path()));
}

bool AssessmentActions::openFile(const std::string& path)
{
    // Cancel, or a save that fails, gives false here too, before the file is read.
    if (!mayDiscard(QStringLiteral("opening another file")))
        return false;
    return openUnchecked(path);
}

bool AssessmentActions::openUnchecked(const std::string& path)
{
    const bool opened = RunReportingFailure([&] {
        // Read and checked whole before anything in the window changes.
        const Assessment assessment = ReadRegularAssessmentFile(path);
        const RegionalMarks& marks = CurrentRegionalMarks();
        // Built from the start state, not from what the face shows, so nothing of the previous
        // assessment stays behind. The same marks serve the start state and the inputs.
        CalculatorRecord state = CalculatorRecord::AtStart(marks);
        PutInputs(state, InputsUnder(assessment, marks));
        PutState(face_, state);
        // Recorded only once the inputs are on the face; a file that cannot be read leaves the old
        // path and details in place.
        changes_.opened(path, assessment.details);
        if (assessment.computed && computeRisks_)
            computeRisks_();
    });
    if (opened) {
        // Comes after Compute Risks, so that what the run changes counts as part of the opened
        // file and not as an unsaved change.
        changes_.markSaved();
        RecentFiles::Add(path);
    }
    return opened;
}

bool AssessmentActions::openRecent(const std::string& path)
{
    if (!mayDiscard(QStringLiteral("opening another file")))
        return false;
    std::error_code error;
    // Only a file known to be missing leaves the list. When the check itself fails, as in a folder
    // that may not be searched, the entry stays and opening reports the trouble.
    if (!std::filesystem::exists(path, error) && !error) {
        RecentFiles::Remove(path);
        // Thrown only to send the message the way other failures go; the result is false.
        return RunReportingFailure([&] {
            throw FileReadError("\"" + path + "\" is no longer there; it was taken off Open Recent.");
        });
    }
    return openUnchecked(path);
}

void AssessmentActions::fillRecent(QMenu* menu)
{
    menu->clear();
    int number = 0;
    for (const std::string& path : RecentFiles::List()) {
        // "&1 /home/me/…/sites/warehouse.lrisk": the number is the mnemonic.
        QAction* item = AddRecentItem(menu, static_cast<std::size_t>(number++), path);
        // The lambda keeps its own copy of the path, as the loop's reference is gone by the time
        // the item is chosen.
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    menu->setEnabled(number > 0);
}

bool AssessmentActions::mayDiscard(const QString& action)
{
    const bool changed = hasUnsavedChanges();
    // Unchanged since its file, but the file is gone or holds something
    // else now (another program replaced it): the window has the only copy.
    const bool lost = !changed && !changes_.path().empty() && !HoldsAnAssessment(changes_.path());
    // The file is read again only when nothing has changed and a path is known; a window without a
    // file passes without a question.
    if (!changed && !lost)
        return true;
    const QString name = QFileInfo(path()).fileName();
    const DialogFocus back(window_);
    QMessageBox question(QMessageBox::Warning, QGuiApplication::applicationDisplayName(),
                         changed ? QStringLiteral("Save the changes to \"%1\" before %2?").arg(name, action)
                                 : QStringLiteral("\"%1\" no longer holds this assessment. Save it before %2?")
                                       .arg(name, action),
                         QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, window_);
    question.setInformativeText(
        changed ? QStringLiteral("Without saving, the changes since it was last opened or saved are lost.")
                : QStringLiteral("The file was removed or replaced since it was opened or saved; without saving, "
                                 "the assessment is lost."));
    question.setDefaultButton(QMessageBox::Save);
    // Escape, or closing the box, keeps the assessment and stops the command that asked.
    question.setEscapeButton(QMessageBox::Cancel);
    switch (question.exec()) {
    case QMessageBox::Save:
        // A save that fails returns false, so the caller does not go on to replace the assessment.
        return saveFile(changes_.path());
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool AssessmentActions::save(const QString& path)
{
    return saveFile(LocalPath(path));
}

bool AssessmentActions::saveFile(const std::string& path)
{
    return RunReportingFailure([&] {
        RefuseIrregularTarget(path);
        // The text is composed in full before writing starts, so a failure in composing it leaves
        // the file untouched.
        WriteWholeFile(path, WriteAssessment(changes_.current()));
        // Reached only after the write succeeded; otherwise the old path and the unsaved changes
        // stand.
        changes_.saved(path);
        RecentFiles::Add(path);
    });
}

void AssessmentActions::openChosen()
{
    // Asked before the file dialog, and openUnchecked follows, so the question comes only once.
    if (!mayDiscard(QStringLiteral("opening another file")))
        return;
    const DialogFocus back(window_);
    const QString path = QFileDialog::getOpenFileName(window_, QStringLiteral("Open assessment"), this->path(), FileFilter);
    if (!path.isEmpty())
        openUnchecked(LocalPath(path));
}

void AssessmentActions::saveToPath()
{
    if (changes_.path().empty())
        saveChosen();
    else
        saveFile(changes_.path());
}

void AssessmentActions::saveChosen()
{
    const DialogFocus back(window_);
    QString path = QFileDialog::getSaveFileName(window_, QStringLiteral("Save assessment"), this->path(), FileFilter);
    if (path.isEmpty())
        return;
    // "warehouse" becomes "warehouse.lrisk", while "warehouse.old" has a suffix and is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".lrisk");
    // The open file under another name (a link, a hard link, another
    // spelling) is saved as itself: a hard link replaced by a new file would
    // leave the open file as it was, and the window would keep its name.
    if (WritesOver(LocalPath(path), changes_.path()))
        saveFile(changes_.path());
    else
        save(path);
}

void AssessmentActions::editDetails()
{
    // The form works on a copy, which reaches changes_ only when confirmed.
    AssessmentDetails edited = changes_.details();
    if (EditDetails(window_, edited))
        changes_.setDetails(std::move(edited));
}

ReportDocument AssessmentActions::report() const
{
    // Taken from the window as it stands, unsaved changes included, not from the file. Export and
    // print both come through here, so they report the same data.
    const Assessment assessment = changes_.current();
    return ComposeReport(BuildReportData(assessment.inputs, assessment.marks, assessment.details), ReportMetaNow());
}

bool AssessmentActions::exportReport(const QString& path)
{
    return RunReportingFailure([&] {
        // Both refusals come before the report is composed and written, so a refused target keeps
        // its contents.
        RefuseWritingOverOpenFile(LocalPath(path), changes_.path());
        RefuseIrregularTarget(LocalPath(path));
        WriteReportFile(LocalPath(path), report());
    });
}

void AssessmentActions::exportChosen()
{
    const DialogFocus back(window_);
    QString selected;
    QString path = QFileDialog::getSaveFileName(window_, QStringLiteral("Export report"), ReportPathHint(this->path()),
                                                ReportFilter, &selected);
    if (path.isEmpty())
        return;
    // A typed suffix wins over the filter. Without one the filter decides: "site" under the HTML
    // filter becomes "site.html".
    if (QFileInfo(path).suffix().isEmpty())
        path += selected.startsWith(QStringLiteral("HTML")) ? QStringLiteral(".html") : QStringLiteral(".pdf");
    exportReport(path);
}

void AssessmentActions::printReport()
{
    RunReportingFailure([&] {
        // Composed before the dialog, so a failure shows before any printer is asked for.
        const ReportDocument document = report();
        QPrinter printer(QPrinter::HighResolution);
        printer.setDocName(QString::fromUtf8(document.title.c_str()));
        const DialogFocus back(window_);
        QPrintDialog dialog(&printer, window_);
        dialog.setWindowTitle(QStringLiteral("Print report"));
        // Cancel leaves the lambda normally and so is not reported as a failure.
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Empty when a real printer was chosen; the report is then painted straight to it.
        const QString file = printer.outputFileName();
        if (file.isEmpty()) {
            PaintReport(document, printer);
            return;
        }
        // Printed to a file: refused over the open assessment and written
        // whole, as every file the window writes, on the pages chosen.
        const std::string target = LocalPath(file);
        RefuseWritingOverOpenFile(target, changes_.path());
        RefuseIrregularTarget(target);
        const QByteArray pdf = ReportPdf(document, printer.pageLayout(), printer.resolution());
        // The view points into `pdf`, which must live until the write returns.
        WriteWholeFile(target, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
    });
}

void AssessmentActions::copyResults()
{
    RunReportingFailure([&] {
        const Assessment assessment = changes_.current();
        std::string text;
        // Worked out afresh from the current inputs, so the copy does not depend on when the
        // window last ran Compute Risks.
        AppendReport(text, RunComputeRisks(assessment.inputs, assessment.marks));
        // Set last, so a failure above leaves the clipboard's contents alone.
        QGuiApplication::clipboard()->setText(FromUtf8(text));
    });
}

} // namespace lightning
