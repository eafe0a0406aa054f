/*
 * Checks when an assessment counts as having unsaved changes, and what would be written to its
 * file after a run of Compute Risks. Each sequence plays a window's steps on a CalculatorRecord
 * and tells the AssessmentChanges tracker beside it, then compares hasUnsavedChanges() after every
 * step. The tracker watches the face itself, so typing and list choices are not reported to it,
 * while opening, running, resetting, saving and new details are. A run must be announced before it
 * starts and again when it ends, because it writes into the same face that holds the inputs.
 */
#include "calculator/AssessmentChanges.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "WorkedBuilding.h"
#include "calculator/Commands.h"

namespace lightning {
namespace {

using F = TextField;

// What a window does to its assessment, one step of a sequence.
enum class Act {
    Open,         // the worked building from "site.lrisk", not computed
    OpenComputed, // the same, saved computed: Compute Risks runs as it opens
    Type,         // `text` into `field`
    Choose,       // item 3 of the occupancy list
    Compute,      // Compute Risks, which may fail on what was typed
    Reset,        // Reset Values
    Details,      // the building's name set to `text`
    Save,         // saved to "site.lrisk"
};

// One act and the answer hasUnsavedChanges() must give right after it. Only Type reads `field`,
// and only Type and Details read `text`; the Details steps name F::Height merely to reach the text
// that follows it.
struct Step {
    Act act;
    bool changedAfter;
    F field = F::Height;
    const char* text = "";
};

struct Sequence {
    const char* name;
    std::vector<Step> steps;
};

// The window's part: the face changes, and the tracker is told, in the order
// both windows tell it.
void Perform(const Step& step, CalculatorRecord& face, AssessmentChanges& changes)
{
    const RegionalMarks& marks = CurrentRegionalMarks();
    // The tracker hears of the run before the face is touched, while the typed inputs are still
    // there to keep. TryComputeRisks returns an error or nothing, so an empty result means the run
    // went through.
    auto compute = [&] {
        changes.computeRisksStarting();
        const bool ranThrough = !TryComputeRisks(face, marks).has_value();
        changes.computeRisksRan(ranThrough);
    };
    switch (step.act) {
    case Act::Open:
    case Act::OpenComputed: {
        const Assessment file = test::WorkedAssessment(marks);
        // The file's inputs go into a fresh start state first, and the face then takes over that
        // whole state, so nothing from before the opening is mixed in.
        CalculatorRecord state = CalculatorRecord::AtStart(marks);
        PutInputs(state, InputsUnder(file, marks));
        PutState(face, state);
        changes.opened("site.lrisk", AssessmentDetails{"Warehouse", "", "", "", ""});
        if (step.act == Act::OpenComputed)
            compute();
        // Comes last, after the run of a computed file, so that what this run wrote into the face
        // belongs to the saved state and the file opens without changes.
        changes.markSaved();
        break;
    }
    case Act::Type:
        face.setText(step.field, step.text);
        break;
    case Act::Choose:
        face.selectListItem(Field::OccupancyList, 3, "");
        break;
    case Act::Compute:
        compute();
        break;
    case Act::Reset:
        ResetValues(face, marks);
        changes.valuesReset();
        break;
    case Act::Details: {
        // Works on a copy of the present details, so only the building's name differs. Setting it
        // back to "Warehouse", the name given on opening, must therefore undo the change.
        AssessmentDetails details = changes.details();
        details.building = step.text;
        changes.setDetails(details);
        break;
    }
    case Act::Save:
        changes.saved("site.lrisk");
        break;
    }
}

TEST(AssessmentChanges, only_an_assessment_with_a_file_has_changes_and_a_run_is_none)
{
    // Loads the marks before anything asks for the current ones, on which both the start state and
    // the inputs depend.
    LoadRegionalMarks();
    const std::vector<Sequence> sequences = {
        {"a window that never touched a file has nothing to lose",
         {{Act::Type, false, F::Height, "7"}, {Act::Compute, false}, {Act::Details, false, F::Height, "Tower"},
          {Act::Reset, false}}},
        {"a file just opened has no changes", {{Act::Open, false}}},
        {"a typed input is a change", {{Act::Open, false}, {Act::Type, true, F::Height, "7"}}},
        {"typing back what the file holds undoes the change",
         {{Act::Open, false}, {Act::Type, true, F::Height, "7"}, {Act::Type, false, F::Height, "5"}}},
        {"a list choice is a change", {{Act::Open, false}, {Act::Choose, true}}},
        {"Compute Risks on what the file holds is no change, however often",
         {{Act::Open, false}, {Act::Compute, false}, {Act::Compute, false}}},
        {"a computed file opens without changes", {{Act::OpenComputed, false}, {Act::Compute, false}}},
        {"a run after a change keeps the change",
         {{Act::Open, false}, {Act::Type, true, F::Height, "7"}, {Act::Compute, true}}},
        {"a run that fails keeps the change",
         {{Act::Open, false}, {Act::Type, true, F::Height, "x"}, {Act::Compute, true}}},
        {"saving ends the change, and a run after it makes none",
         {{Act::Open, false}, {Act::Type, true, F::Height, "7"}, {Act::Save, false}, {Act::Compute, false}}},
        {"a change after a run is a change",
         {{Act::Open, false}, {Act::Compute, false}, {Act::Type, true, F::Length, "11"}}},
        {"the details are a change, and setting them back undoes it",
         {{Act::Open, false}, {Act::Details, true, F::Height, "Tower"}, {Act::Compute, true},
          {Act::Details, false, F::Height, "Warehouse"}}},
        {"saved details are no change", {{Act::Open, false}, {Act::Details, true, F::Height, "Tower"}, {Act::Save, false}}},
        {"Reset Values clears the thunder days: a change", {{Act::Open, false}, {Act::Reset, true}}},
    };
    for (const Sequence& sequence : sequences) {
        SCOPED_TRACE(sequence.name);
        // Each sequence gets its own face and tracker, so no file or change carries over. The face
        // is declared first because the tracker goes on reading it and must not outlive it.
        CalculatorRecord face = CalculatorRecord::AtStart(CurrentRegionalMarks());
        AssessmentChanges changes(face);
        int number = 0;
        for (const Step& step : sequence.steps) {
            Perform(step, face, changes);
            // EXPECT lets the rest of the sequence run on after a mismatch; steps are numbered
            // from 0 in the message.
            EXPECT_EQ(changes.hasUnsavedChanges(), step.changedAfter) << "after step " << number;
            ++number;
        }
    }
}

TEST(AssessmentChanges, a_computed_assessment_keeps_the_inputs_its_run_took)
{
    LoadRegionalMarks();
    const RegionalMarks& marks = CurrentRegionalMarks();
    CalculatorRecord face = test::WorkedBuilding(marks);
    AssessmentChanges changes(face);
    EXPECT_FALSE(changes.current().computed);

    changes.computeRisksStarting();
    // Called directly rather than through TryComputeRisks: the worked building must compute, and
    // computeRisksRan(true) is told on that ground.
    ComputeRisks(face, marks);
    changes.computeRisksRan(true);
    // The run wrote the density into the inputs; the file keeps what the
    // person typed, marked computed.
    ASSERT_NE(face[F::Density], test::WorkedBuilding(marks)[F::Density]);
    const Assessment computed = changes.current();
    EXPECT_TRUE(computed.computed);
    // Compared with a newly built worked building, since the face no longer holds the density as
    // it was before the run.
    EXPECT_EQ(computed.inputs, InputsOf(test::WorkedBuilding(marks), marks));

    // A change after the run: what the window holds, not computed.
    face.setText(F::Height, "6");
    // One edit after the run is enough to drop the kept inputs: the assessment is now read from
    // the face, with the new height and the density that the run wrote.
    const Assessment changed = changes.current();
    EXPECT_FALSE(changed.computed);
    EXPECT_EQ(changed.inputs[F::Height], "6");
    EXPECT_EQ(changed.inputs[F::Density], face[F::Density]);
}

} // namespace
} // namespace lightning
