#pragma once

// The assessment the window shows and the file it came from or went to:
// opening, saving, and whether it changed since, by the same rule as the
// Linux window's. No dialogs here: the window asks, this does. Windows
// only in this build, though it calls nothing of the system's.

#include <string>

#include "calculator/Assessment.h"
#include "calculator/CalculatorFace.h"

namespace lightning::win32 {

class AssessmentFile {
public:
    explicit AssessmentFile(CalculatorFace& face) : face_(face) {}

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
    void markSaved();

    // Only an assessment with a file can have changes to lose, and only
    // its inputs and details count: a Compute Risks run is no change.
    bool hasUnsavedChanges() const;

    void computeRisksStarting();
    void computeRisksRan(bool ranThrough);

    // The assessment as its file would keep it now.
    Assessment current() const;
    const std::string& path() const { return path_; }

    // What Copy Results puts on the clipboard: the command line's compute
    // text for the inputs.
    std::string resultsText() const;
    // The report as one HTML file.
    std::string reportHtml() const;

private:
    CalculatorFace& face_;
    std::string path_;
    AssessmentDetails details_;
    bool computed_ = false;
    bool unchangedBeforeRun_ = true;
    CalculatorRecord beforeRun_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    CalculatorRecord afterRun_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    CalculatorRecord savedInputs_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    CalculatorRecord savedShown_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    AssessmentDetails savedDetails_;
};

} // namespace lightning::win32
