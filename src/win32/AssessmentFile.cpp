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
    changes_.opened(path, assessment.details);
    return assessment.computed;
}

void AssessmentFile::save(const std::string& path)
{
    RefuseIrregularTarget(path);
    WriteWholeFile(path, WriteAssessment(current()));
    changes_.saved(path);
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
    return WriteReportHtml(ComposeReport(BuildReportData(assessment.inputs, assessment.marks, assessment.details),
                                         ReportMetaNow()));
}

} // namespace lightning::win32
