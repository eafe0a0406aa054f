/*
 * Compares what the window shows with copies kept by markSaved(), to tell whether there is unsaved
 * work. Each run is bracketed by computeRisksStarting() and computeRisksRan(), in that order,
 * because the second relies on what the first noted. While the run's result still stands,
 * current() swaps the inputs it left for those it started from.
 */
#include "calculator/AssessmentChanges.h"

#include <utility>

#include "numtext/RegionalMarks.h"

namespace lightning {

void AssessmentChanges::opened(std::string path, AssessmentDetails details)
{
    path_ = std::move(path);
    details_ = std::move(details);
    // The saved copies are still the earlier ones here; markSaved() has to replace them before
    // hasUnsavedChanges() can be relied on.
    computed_ = false;
}

void AssessmentChanges::saved(std::string path)
{
    path_ = std::move(path);
    markSaved();
}

void AssessmentChanges::markSaved()
{
    const Assessment saved = current();
    savedInputs_ = saved.inputs;
    savedShown_ = InputsOf(face_, CurrentRegionalMarks());
    savedDetails_ = saved.details;
}

bool AssessmentChanges::hasUnsavedChanges() const
{
    if (path_.empty())
        return false;
    const Assessment now = current();
    if (!(now.details == savedDetails_))
        return true;
    // Either match is enough to count as unchanged.
    return !(now.inputs == savedInputs_) && !(InputsOf(face_, CurrentRegionalMarks()) == savedShown_);
}

void AssessmentChanges::computeRisksStarting()
{
    unchangedBeforeRun_ = !hasUnsavedChanges();
    beforeRun_ = InputsOf(face_, CurrentRegionalMarks());
}

void AssessmentChanges::computeRisksRan(bool ranThrough)
{
    computed_ = ranThrough;
    if (!ranThrough)
        return;
    afterRun_ = InputsOf(face_, CurrentRegionalMarks());
    // A run writes its figures back into the inputs; a person changed
    // nothing.
    if (unchangedBeforeRun_)
        savedShown_ = afterRun_;
}

Assessment AssessmentChanges::current() const
{
    Assessment assessment;
    assessment.marks = CurrentRegionalMarks();
    assessment.inputs = InputsOf(face_, assessment.marks);
    assessment.details = details_;
    // One edit after the run breaks this match, and the edited inputs are then returned as not
    // computed.
    assessment.computed = computed_ && assessment.inputs == afterRun_;
    if (assessment.computed)
        assessment.inputs = beforeRun_;
    return assessment;
}

} // namespace lightning
