#pragma once

#include <string>
#include <utility>

#include "calculator/Assessment.h"
#include "calculator/CalculatorFace.h"
#include "calculator/CalculatorRecord.h"

namespace lightning {

// The assessment a window shows, the file it came from or went to, and
// whether it has changed since: the one rule of both windows. Only an
// assessment with a file can have changes to lose; its inputs, list choices
// and details count; a Compute Risks run is no change, though it writes the
// density (and, from a density, the thunder days) back into the inputs.
// The window tells it what happened; it reads the inputs from the face.
class AssessmentChanges {
public:
    explicit AssessmentChanges(const CalculatorFace& face) : face_(face) {}

    // The face now holds the inputs of the file at `path`, with its
    // details. A computed file runs Compute Risks next; markSaved() after.
    void opened(std::string path, AssessmentDetails details);
    // The assessment was written whole to `path`, now its file.
    void saved(std::string path);
    // What the window shows now is what its file holds: changes are
    // measured from here.
    void markSaved();

    bool hasUnsavedChanges() const;

    // Told around each Compute Risks, and after Reset Values.
    void computeRisksStarting();
    void computeRisksRan(bool ranThrough);
    void valuesReset() { computed_ = false; }

    // The details as edited; they count as a change.
    void setDetails(AssessmentDetails details) { details_ = std::move(details); }
    const AssessmentDetails& details() const { return details_; }

    // The file opened or saved last, as bytes; empty for none.
    const std::string& path() const { return path_; }

    // The assessment as its file would keep it now: the inputs the last
    // Compute Risks ran on, marked computed, while the window still shows
    // what that run left; else what the window holds.
    Assessment current() const;

private:
    const CalculatorFace& face_;
    std::string path_;
    AssessmentDetails details_;
    bool computed_ = false;
    // The inputs and details as the file last opened or saved holds them,
    // and the inputs as the window showed them then.
    CalculatorRecord savedInputs_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    CalculatorRecord savedShown_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    AssessmentDetails savedDetails_;
    bool unchangedBeforeRun_ = true;
    // Before and after the last Compute Risks that ran through: a second
    // run on what the first left would take its density.
    CalculatorRecord beforeRun_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    CalculatorRecord afterRun_ = CalculatorRecord::AtStart(RegionalMarks{".", ","});
};

} // namespace lightning
