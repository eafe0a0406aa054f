#pragma once

// The assessment the window shows and the file it came from or went to:
// opening and saving; whether it changed since is AssessmentChanges', the
// rule the Linux window keeps too. No dialogs here: the window asks, this
// does. Windows only in this build, though it calls nothing of the system's.

#include <string>
#include <utility>

#include "calculator/Assessment.h"
#include "calculator/AssessmentChanges.h"
#include "calculator/CalculatorFace.h"

namespace lightning::win32 {

class AssessmentFile {
public:
    explicit AssessmentFile(CalculatorFace& face) : face_(face), changes_(face) {}

    // Reads and checks the file whole before anything in the window
    // changes, then puts its inputs into the face. Throws (AssessmentError,
    // FileReadError) and changes nothing on a bad file. True when the file
    // was saved computed: the caller runs Compute Risks again, then calls
    // markSaved().
    bool open(const std::string& path);
    // Writes the assessment whole to `path`, which becomes its file.
    // Throws WholeFileError or AssessmentError; nothing changes then.
    void save(const std::string& path);
    // What the window shows now is what its file holds.
    void markSaved() { changes_.markSaved(); }

    // Only an assessment with a file can have changes to lose, and only
    // its inputs and details count: a Compute Risks run is no change.
    bool hasUnsavedChanges() const { return changes_.hasUnsavedChanges(); }

    void computeRisksStarting() { changes_.computeRisksStarting(); }
    void computeRisksRan(bool ranThrough) { changes_.computeRisksRan(ranThrough); }
    void valuesReset() { changes_.valuesReset(); }

    // The details as edited in the window; they count as a change.
    const AssessmentDetails& details() const { return changes_.details(); }
    void setDetails(AssessmentDetails details) { changes_.setDetails(std::move(details)); }

    // The assessment as its file would keep it now.
    Assessment current() const { return changes_.current(); }
    const std::string& path() const { return changes_.path(); }

    // What Copy Results puts on the clipboard: the command line's compute
    // text for the inputs.
    std::string resultsText() const;
    // The report as one HTML file.
    std::string reportHtml() const;

private:
    CalculatorFace& face_;
    AssessmentChanges changes_;
};

} // namespace lightning::win32
