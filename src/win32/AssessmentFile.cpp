/*
 * Carries an assessment from a file into the window's face, and from there to a file, plain text
 * or HTML. What goes out starts from current(), so it follows the window as it stands.
 */
#include "win32/AssessmentFile.h"

#include "calculator/RunListing.h"
#include "numtext/RegionalMarks.h"
#include "platform/WholeFile.h"
#include "report/ReportData.h"
#include "report/ReportDocument.h"
#include "report/ReportWriters.h"

namespace lightning::win32 {

bool AssessmentFile::open(const std::string& path)
{
    const Assessment assessment = ReadRegularAssessmentFile(path);
    const RegionalMarks& marks = CurrentRegionalMarks();
    // The inputs go onto a start record, not the face's present one, so that nothing of the
    // assessment before is carried over.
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
    // Computed afresh from the inputs, so no Compute Risks run is needed first.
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
