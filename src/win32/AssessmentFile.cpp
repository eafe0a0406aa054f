#include "win32/AssessmentFile.h"

#include <filesystem>
#include <system_error>

#include "calculator/RunListing.h"
#include "numtext/RegionalMarks.h"
#include "platform/FileIdentity.h"
#include "platform/WholeFile.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportWriters.h"

namespace lightning::win32 {

namespace {

// A file of at most an assessment's size, read whole; the path in the
// message of a file that cannot be read or is no assessment.
Assessment ReadRegularAssessmentFile(const std::string& path)
{
    std::string text;
    try {
        text = ReadRegularFile(path, MaxAssessmentBytes);
    } catch (const FileReadError& error) {
        throw AssessmentError(path + ": cannot be read: " + error.what());
    }
    try {
        return ReadAssessment(text);
    } catch (const AssessmentError& error) {
        throw AssessmentError(path + ": " + error.what());
    }
}

// A folder or device is never replaced by a file.
void RefuseIrregularTarget(const std::string& path)
{
    std::error_code error;
    const std::u8string name(path.begin(), path.end());
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(name), error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw WholeFileError("cannot write \"" + path + "\": is not a regular file");
}

} // namespace

bool AssessmentFile::open(const std::string& path)
{
    const Assessment assessment = ReadRegularAssessmentFile(path);
    const RegionalMarks& marks = CurrentRegionalMarks();
    CalculatorRecord state = CalculatorRecord::AtStart(marks);
    PutInputs(state, InputsUnder(assessment, marks));
    PutState(face_, state);
    path_ = path;
    details_ = assessment.details;
    computed_ = false;
    return assessment.computed;
}

void AssessmentFile::save(const std::string& path)
{
    RefuseIrregularTarget(path);
    WriteWholeFile(path, WriteAssessment(current()));
    path_ = path;
    markSaved();
}

void AssessmentFile::markSaved()
{
    const Assessment saved = current();
    savedInputs_ = saved.inputs;
    savedShown_ = InputsOf(face_, CurrentRegionalMarks());
    savedDetails_ = saved.details;
}

bool AssessmentFile::hasUnsavedChanges() const
{
    if (path_.empty())
        return false;
    const Assessment now = current();
    if (!(now.details == savedDetails_))
        return true;
    return !(now.inputs == savedInputs_) && !(InputsOf(face_, CurrentRegionalMarks()) == savedShown_);
}

void AssessmentFile::computeRisksStarting()
{
    unchangedBeforeRun_ = !hasUnsavedChanges();
    beforeRun_ = InputsOf(face_, CurrentRegionalMarks());
}

void AssessmentFile::computeRisksRan(bool ranThrough)
{
    computed_ = ranThrough;
    if (!ranThrough)
        return;
    afterRun_ = InputsOf(face_, CurrentRegionalMarks());
    // A run writes its figures back into the inputs (the density, and the
    // thunder days again from it); a person changed nothing.
    if (unchangedBeforeRun_)
        savedShown_ = afterRun_;
}

Assessment AssessmentFile::current() const
{
    Assessment assessment;
    assessment.marks = CurrentRegionalMarks();
    assessment.inputs = InputsOf(face_, assessment.marks);
    assessment.details = details_;
    assessment.computed = computed_ && assessment.inputs == afterRun_;
    if (assessment.computed)
        assessment.inputs = beforeRun_;
    return assessment;
}

std::string AssessmentFile::resultsText() const
{
    const Assessment assessment = current();
    std::string text;
    AppendReport(text, RunComputeRisks(assessment.inputs, assessment.marks));
    return text;
}

std::string AssessmentFile::reportHtml() const
{
    const Assessment assessment = current();
    return WriteReportHtml(ComposeReport(BuildReportData(assessment.inputs, assessment.marks, details_),
                                         ReportMetaNow()));
}

} // namespace lightning::win32
