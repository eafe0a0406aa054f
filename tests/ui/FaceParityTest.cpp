// The contract under the command line's promise that it prints what the
// window shows: the same inputs run through the real window's face and
// through a plain CalculatorRecord leave the same texts, colours, panels
// and lists, after a run that goes through and after one that fails.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include "WindowTestSupport.h"
#include "calculator/CalculatorRecord.h"
#include "calculator/Commands.h"
#include "ui/AutoCompleteComboBox.h"
#include "ui/QtCalculatorFace.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"

using namespace lightning;

namespace {

// One row of the table below. Rows are filled by position, so a member added or moved here shifts
// the values in each of them. No expected result is kept: a row holds inputs only, and the two
// runs are judged against each other.
struct Case {
    const char* name;
    RegionalMarks marks;
    // Typed as the row's own marks require, which is why the same zero is "0" or "0,0" or "0?0" in
    // different rows.
    std::array<const char*, 7> inputs; // Thunder Days, Thunders/Year, Size of your area, Density, L, W, H
    bool measurements;
    int experimentalValues;
    // Indexed by ListSlot(list), not by the order in which ListFields is walked.
    std::array<int, 5> lists; // -1: the list shows "q", no item of it
};

// Pairs with Case::inputs by index, so both must keep the same order and length. In the "no
// number" row the "x" stands at index 5 and so goes to TextField::Width.
const TextField InputOrder[] = {TextField::ThunderDays, TextField::ThundersPerYear, TextField::AreaSize,
                                TextField::Density,     TextField::Length,          TextField::Width,
                                TextField::Height};

const Case Cases[] = {
    {"worked example", {".", ","}, {"30", "0", "0", "0", "10", "10", "5"}, false, 0, {1, 0, 2, 0, 0}},
    {"worked example under ','", {",", "."}, {"30", "0", "0,0", "0,0", "10", "10", "5"}, false, 0, {1, 0, 2, 0, 0}},
    {"density typed", {".", ","}, {"0", "0", "0", "2.5", "20", "15", "10"}, false, 1, {5, 6, 4, 2, 3}},
    {"measured density", {".", ""}, {"0", "50", "20", "0", "10", "10", "5"}, true, 0, {0, 1, 3, 1, 2}},
    {"needed", {".", ","}, {"4000", "0", "0", "0", "10", "10", "5"}, false, 0, {2, 3, 1, 2, 1}},
    {"no number", {".", ","}, {"30", "0", "0", "0", "10", "x", "5"}, false, 0, {1, 0, 2, 0, 0}},
    {"division by zero", {".", ","}, {"0", "0", "0", "0", "0", "0", "0"}, false, 0, {1, 0, 2, 0, 0}},
    {"no item in a list", {".", ","}, {"30", "0", "0", "0", "10", "10", "5"}, false, 0, {1, 0, -1, 0, 0}},
    {"odd marks", {"?", "~"}, {"30", "0", "0?0", "0?0", "12?5", "10", "5"}, false, 1, {3, 2, 0, 1, 3}},
};

} // namespace

class FaceParityTest : public QObject {
    Q_OBJECT

private slots:
    void window_face_and_plain_record_end_alike()
    {
        // Record and window are built anew for each row, so no text or colour left by one row can
        // make the next one pass.
        for (const Case& c : Cases) {
            CalculatorRecord record = CalculatorRecord::AtStart(c.marks);
            SetRegionalMarks(c.marks); // the window opens with the zero texts of its marks
            MainWindow window;
            QtCalculatorFace& face = static_cast<QtCalculatorFace&>(window.face());

            for (std::size_t i = 0; i < 7; ++i) {
                record[InputOrder[i]] = c.inputs[i];
                face.setText(InputOrder[i], c.inputs[i]);
            }
            record.measurements = c.measurements;
            // qobject_cast gives null for a control of another class, so the classes named here
            // and below must follow the window's real widgets.
            qobject_cast<QCheckBox*>(window.control(Field::UseMeasurements))->setChecked(c.measurements);
            record.experimentalValues = c.experimentalValues;
            qobject_cast<RadioGroup*>(window.control(Field::ExperimentalValues))->setItemIndex(c.experimentalValues);
            for (const ListField list : ListFields) {
                auto* combo = qobject_cast<AutoCompleteComboBox*>(window.control(list));
                const int index = c.lists[ListSlot(list)];
                // The record takes index and text in one call; the window needs two steps for the
                // same state.
                record.selectItem(list, index, index < 0 ? "q" : "");
                // The index goes first because a change of index rewrites the edit text of an
                // editable combo box; "q" set before it could be lost.
                combo->setCurrentIndex(index);
                if (index < 0)
                    combo->setEditText(QStringLiteral("q"));
            }

            const std::optional<std::string> recordError = TryComputeRisks(record, c.marks);
            const std::optional<std::string> windowError = TryComputeRisks(face, c.marks);
            const QByteArray name = c.name;
            // Two empty optionals compare equal, so a run that goes through matches only another
            // that does, and a failure must carry the same message. QVERIFY2 leaves the slot at
            // the first mismatch, hence the row's name in each check.
            QVERIFY2(recordError == windowError, name);

            // Walks all the text fields, not just the seven typed ones, so results and rewritten
            // inputs are compared too. The cast needs the enumerators to run from 0 without gaps.
            for (int i = 0; i < CalculatorRecord::TextFieldCount; ++i) {
                const auto field = static_cast<TextField>(i);
                QVERIFY2(face.text(field) == record.text(field),
                         name + ": text " + QByteArray::number(i) + " \"" + QByteArray(face.text(field).data(), static_cast<qsizetype>(face.text(field).size())) + "\"");
            }
            for (const ListField list : ListFields) {
                // Index and text are checked apart: at -1 the index says nothing about the "q"
                // shown.
                QVERIFY2(face.listIndex(list) == record.listIndex(list), name);
                QVERIFY2(face.listText(list) == record.listText(list), name);
            }
            const QPalette palette = window.palette();
            auto* risk = qobject_cast<QLineEdit*>(window.control(Field::Risk));
            // The record's colour is turned into a QColor through the window's palette before
            // comparing. The Active group is named because the default is the widget's current
            // group, which depends on its state.
            QVERIFY2(risk->palette().color(QPalette::Active, QPalette::Text) == ToQColor(record.riskColour, palette),
                     name);
            QVERIFY2(risk->font().bold() == record.riskBold, name);
            QVERIFY2(window.statusBar()->textColour() == ToQColor(record.statusColour, palette), name);
            QVERIFY2(window.statusBar()->simpleText().toStdString() == record.statusSimpleText, name);
            for (int panel = 0; panel < 2; ++panel)
                QVERIFY2(window.statusBar()->panel(panel)->text().toStdString() ==
                             record.panels[static_cast<std::size_t>(panel)],
                         name + ": panel " + QByteArray::number(panel));
        }
        // The marks are set outside any window and outlive the loop; the last row would otherwise
        // leave "?" and "~" in force.
        SetRegionalMarks({".", ","});
    }
};

LIGHTNING_WINDOW_TEST_MAIN(FaceParityTest)
#include "FaceParityTest.moc"
