#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

#include "calculator/CalculatorRecord.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

// Who and what an assessment is for; any may be empty. Notes may hold
// line breaks and tabs, the others one line.
struct AssessmentDetails {
    std::string building;
    std::string address;
    std::string client;
    std::string assessor;
    std::string notes;

    friend bool operator==(const AssessmentDetails&, const AssessmentDetails&) = default;
};

// One assessment as its file keeps it: the window's inputs exactly as typed
// (the seven texts, "Use this", the "Experimental Values" item and each
// list's item or typed text) with the marks they were typed with, the
// details, and whether its last Compute Risks ran through. The record's
// other fields are not part of it.
struct Assessment {
    RegionalMarks marks{".", ","};
    CalculatorRecord inputs = CalculatorRecord::AtStart(RegionalMarks{".", ","});
    AssessmentDetails details;
    bool computed = false;
};

// A file that is no assessment, or one that cannot be read or written; the
// message says which and why, for a person.
class AssessmentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// No assessment file is larger: the inputs and details of one building.
inline constexpr std::size_t MaxAssessmentBytes = 1 << 20;
// Nor is any text in it, notes included: bytes of UTF-8, as the file
// keeps them (a line break one byte).
inline constexpr std::size_t MaxAssessmentTextBytes = 64 * 1024;

// The file's text: a JSON object with "format": 1, "marks", "inputs" (named
// and shaped as `lightning-risk-cli compute --json` names them), "details",
// "computed" and, when computed, "results": every text, colour and the
// verdict as the window shows them, made by running Compute Risks on the
// inputs. Throws AssessmentError, the message starting "not saved: ", for
// anything ReadAssessment would refuse in the text (a control character
// outside the notes, a text over 64 KiB, a file over 1 MiB, a mark that
// is no mark, ...) and for a text that is not UTF-8: what it returns
// always opens again.
std::string WriteAssessment(const Assessment& assessment);

// Reads a file's text; throws AssessmentError naming the first fault: not
// JSON, nested deeper than an assessment holds, another format, a missing
// or mistyped member, a list item out of range, a control character, too
// large. No message shows a long or structured value whole. "results" is
// never read.
Assessment ReadAssessment(std::string_view json);

// ReadAssessment on a file's content, with the path in the message of a
// file that cannot be read.
Assessment ReadAssessmentFile(const std::string& path);

// The assessment in the regular file at `path`, as a window opens one: a
// FIFO, device or folder is refused at once, never waited on, so that a
// window cannot hang on a name that is no file. Throws AssessmentError
// "PATH: REASON".
Assessment ReadRegularAssessmentFile(const std::string& path);

// Throws WholeFileError when `path` names something that is there and is
// no regular file (through links): a FIFO, a device, a folder. A window
// writes files only; a FIFO opened for writing would wait for a reader.
void RefuseIrregularTarget(const std::string& path);

// The inputs as they read under `marks`: in each text that is a number
// under the assessment's decimal mark, that mark becomes the new one ("2,5"
// saved under "," is "2.5" under "."); a text that is no number stays as
// typed, and so does one whose fraction the new marks cannot write.
CalculatorRecord InputsUnder(const Assessment& assessment, const RegionalMarks& marks);

// The inputs of what a face shows, as an assessment typed under `marks`.
CalculatorRecord InputsOf(const CalculatorFace& face, const RegionalMarks& marks);

// Puts the inputs of `inputs` into a face: the seven texts, the tick, the
// radio item and the five lists. Figures and colours are left alone.
void PutInputs(CalculatorFace& face, const CalculatorRecord& inputs);

// Puts all of `state` into a face: the inputs, every figure, the risk's
// font, the status bar's colour, simple text and panels.
void PutState(CalculatorFace& face, const CalculatorRecord& state);

} // namespace lightning
