#pragma once

#include <functional>
#include <string>

#include <QList>
#include <QObject>
#include <QString>

#include "calculator/Assessment.h"
#include "calculator/AssessmentChanges.h"
#include "calculator/CalculatorFace.h"
#include "report/ReportDocument.h"

class QMenu;
class QWidget;

namespace lightning {

// What the window offers beyond its layout, from its menus, keys and
// context menu: open and save the assessment file, edit its details, copy
// the results as the command line's compute text, export and print the
// report. A failure (a bad file, a save that cannot be written) ends that
// command, changes nothing and reaches the shell as a CommandFailedEvent,
// as a command's error does.
class AssessmentActions : public QObject {
    Q_OBJECT

public:
    // `computeRisks` runs the window's Compute Risks, as its button does.
    AssessmentActions(QWidget* window, CalculatorFace& face, std::function<void()> computeRisks);

    // The commands, each asking what it needs with the toolkit's dialogs.
    void openChosen();
    void saveToPath();
    void saveChosen();
    void editDetails();
    void copyResults();
    void exportChosen();
    void printReport();
    // Fills the Open Recent menu with the files opened or saved last, most
    // recent first; choosing one opens it.
    void fillRecent(QMenu* menu);
    // Opens a file from Open Recent: one that is no longer there is taken
    // off the list, with a message.
    bool openRecent(const std::string& path);

    // Opens an assessment: the window returns to its start with the file's
    // inputs put in, under the marks in use, and runs Compute Risks when
    // the file was computed. False, with nothing changed, for a bad file.
    // A file's name is its bytes, as the system keeps them (the command
    // line's); a QString name is the toolkit's, made bytes by QFile.
    bool openFile(const std::string& path);
    bool open(const QString& path);
    // Writes the window's assessment to `path`, whole or not at all.
    bool saveFile(const std::string& path);
    bool save(const QString& path);
    // Writes the report of the window's assessment to `path`: PDF, or HTML
    // for a name ending in .html. False, with any old file kept, when it
    // cannot be written.
    bool exportReport(const QString& path);

    // Told by the window around each Compute Risks, and after Reset Values.
    void computeRisksStarting() { changes_.computeRisksStarting(); }
    void computeRisksRan(bool ranThrough) { changes_.computeRisksRan(ranThrough); }
    void valuesReset() { changes_.valuesReset(); }

    // The file opened or saved last: its bytes, and its name for showing.
    const std::string& filePath() const { return changes_.path(); }
    QString path() const;
    const AssessmentDetails& details() const { return changes_.details(); }

    // True when the window came from a file or went to one, and its
    // inputs, list choices or details have changed since. A window that
    // never touched a file has nothing to lose.
    bool hasUnsavedChanges() const { return changes_.hasUnsavedChanges(); }
    // Before the window's assessment is replaced or closed: when it has
    // unsaved changes, or its file is gone or no longer reads as an
    // assessment (so that the window holds the only copy), asks Save /
    // Discard / Cancel. True when it may go:
    // nothing to lose, saved, or discarded. A save that fails keeps it.
    bool mayDiscard(const QString& action);

private:
    ReportDocument report() const;
    // Opens without asking about unsaved changes first.
    bool openUnchecked(const std::string& path);

    QWidget* window_;
    CalculatorFace& face_;
    std::function<void()> computeRisks_;
    // The file's name as bytes, never decoded and encoded again: a name
    // that is no UTF-8 ("lat\xe9.lrisk") would not come back the same.
    AssessmentChanges changes_;
};

} // namespace lightning
