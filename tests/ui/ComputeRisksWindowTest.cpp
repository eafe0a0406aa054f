// "Compute Risks" and "Reset Values" driven through the real window with
// keys and clicks, as a person would: each row types its inputs, presses
// Enter or clicks, and then the whole window is compared with what the row
// expects. Whatever a row does not name must be exactly as it was before
// the last action, so every row also checks what a command left alone.

#include <map>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "WindowTestSupport.h"
#include "calculator/ControlTable.h"
#include "calculator/ErrorDialogText.h"
#include "numtext/RegionalMarks.h"
#include "ui/StatusBar.h"

using namespace lightning;

namespace {

// The texts the rows compare: the eleven edits and the three figures.
constexpr Field Edits[] = {Field::ThunderDays, Field::ThundersPerYear, Field::Ae,     Field::N,
                           Field::Risk,        Field::Length,          Field::Height, Field::Width,
                           Field::Density,     Field::Ac,              Field::AreaSize};
// Kept apart from Edits because these are labels: snapshot() casts them to QLabel and the edits to
// QLineEdit. A field put in the wrong array gives a null cast there.
constexpr Field Figures[] = {Field::InverseStrikes, Field::InverseRisk, Field::ScaledInverseStrikes};

// The window as a row sees it: a field's text under its control's name,
// and "riskColour", "riskBold", "status", "Panel0", "Panel1", "check",
// "radio" and "focus" (the focused control's name).
using Screen = std::map<QString, QString>;

// The control's name doubles as the map key and as what "focus" is compared with, so it must equal
// the widget's objectName(), which snapshot() stores for the focused widget.
QString Key(Field field) { return QString::fromUtf8(Control(field).name); }

// One thing a row expects the window to show.
struct Shown {
    // A control's name or one of the fixed names listed at Screen. A misspelled key cannot pass
    // unnoticed: it is added to the wanted screen, and the test then fails because the snapshot
    // has no such key.
    QString key;
    // Compared character for character, trailing spaces included: "0.000300 " and "0.000300" are
    // different texts.
    QString text;
};
using Expected = QList<Shown>;

// For a list the text would have to be "index:text", as snapshot() writes it; edits and figures
// are compared by their plain text.
Shown Is(Field field, const QString& text) { return {Key(field), text}; }
Shown Focused(Field field) { return {QStringLiteral("focus"), Key(field)}; }

// One thing a row does, as a person would.
struct Step {
    // run() holds one case for each act. The rows build steps through the helper functions below,
    // which fill just the members their act reads.
    enum class Act {
        Type,   // focus the edit by Tab's way and type the text ("" empties it)
        Choose, // open the list with Alt+Down, arrow to the item, Enter
        Keys,   // focus the list and type the keys ('\b' is Backspace)
        Tick,   // click "Use this"
        Enter,  // focus the control and press Enter
        Click,  // click the control
    };
    // The defaults keep Step default-constructible, which QMetaType needs to carry it in a test
    // column, and let the helpers leave out the members their act does not use.
    Act act = Act::Enter;
    Field field = Field::ThunderDays;
    QString text = {};
    // The zero-based index that Choose must end on; the other acts ignore it.
    int item = -1;
};
using Steps = QList<Step>;

// The text replaces what the edit held, and run() checks that the edit then shows exactly this
// text. So a row may type nonsense such as "thirty" and be sure that the command met it.
Step Type(Field edit, const QString& text) { return {Step::Act::Type, edit, text}; }
Step Choose(Field list, int item) { return {Step::Act::Choose, list, {}, item}; }
// Unlike Choose, this may leave the list with a text that is none of its items. The keys are sent
// as Latin-1, so a row can use only characters from that set.
Step Keys(Field list, const QString& keys) { return {Step::Act::Keys, list, keys}; }
// The click toggles the box, so a second Tick in one row would untick it again.
Step Tick() { return {Step::Act::Tick, Field::UseMeasurements}; }
Step Enter(Field control) { return {Step::Act::Enter, control}; }
Step Click(Field control) { return {Step::Act::Click, control}; }

} // namespace

// QTest stores column values as QMetaType values, so addColumn and QFETCH need these declarations.
// They must stand at global scope, after the types are complete and before the test class uses
// them.
Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(Expected)

class ComputeRisksWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and after each data row, failed ones too. The window is
    // destroyed first, so the next row can set other marks and build its own; the watchdog's count
    // is checked once the window is gone.
    void cleanup()
    {
        window_.reset();
        QCOMPARE(watchdog_.unexpected, 0);
    }

    // A row names only what its action changes, measured against the window after the steps. An
    // input typed in the steps is therefore listed only when the command rewrites it, as "2.5"
    // becomes "2.500". Naming something that stays the same is harmless; leaving out something
    // that changes fails the row.
    void commands_leave_the_window_as_expected_data()
    {
        // The decimal mark alone; SetMarks() derives the group mark from it. An empty text means
        // no decimal mark at all.
        QTest::addColumn<QString>("marks");
        // Errors raised by these steps are dropped, so a row may bring about a failure here as its
        // starting point.
        QTest::addColumn<Steps>("steps");
        // The one step whose effect is compared. Its field is also where the focus is expected
        // afterwards.
        QTest::addColumn<Step>("action");
        QTest::addColumn<Expected>("expected");
        // The text after ErrorDialogText() has turned the message into what the dialog says. An
        // empty text demands that no error was reported.
        QTest::addColumn<QString>("dialog");

        // Density is typed as 0 so that the run derives it from Thunder Days. The other rows'
        // numbers fit the same arithmetic: the area is 10 x 10 + 2 x 5 x (10 + 10) = 300, Ac is
        // 300 / 1,000,000 = 0.0003, N is 2.808 x 0.0003 = 0.00084, and the first inverse is 1 / N
        // = 1186.91.
        const Steps worked = {Type(Field::ThunderDays, "30"), Type(Field::Density, "0"), Type(Field::Length, "10"),
                              Type(Field::Width, "10"), Type(Field::Height, "5")};
        // The panels for a risk between the two outer verdicts, such as 0.00001415 or 0.0003. The
        // status colour is not part of it, so each row that adds this list names the colour
        // itself.
        const Expected optional = {{"Panel0", "Lightning Rod or Dissipator unneeded, but optional!"},
                                   {"Panel1", "Lightning Dissipators are inexpensives"}};
        // Unlike the list above, this one includes the status colour, since red belongs to this
        // verdict alone.
        const Expected needed = {{"Panel0", "Lightning Rod or Dissipator NEEDED!"},
                                 {"Panel1", "Lightning Dissipators are inexpensives"},
                                 {"status", "red"}};

        // The worked example, under both marks.
        QTest::newRow("worked run, marks . and ,") << "." << worked << Enter(Field::Height)
                                                   << (Expected{Is(Field::Density, "2.808"),
                                                                Is(Field::Ae, "300.000"),
                                                                Is(Field::Ac, "0.000300 "),
                                                                Is(Field::N, "0.00084  "),
                                                                Is(Field::Risk, "0.00001415"),
                                                                {"riskColour", "green"},
                                                                {"riskBold", "1"},
                                                                Is(Field::InverseStrikes, "1186.91"),
                                                                Is(Field::InverseRisk, "70,649"),
                                                                Is(Field::ScaledInverseStrikes, "11,869,084"),
                                                                {"status", "btntext"}} +
                                                       optional)
                                                   << "";
        // The same digits with the two marks exchanged. The first inverse has a decimal part but
        // no grouping ("1186,91"), while the other two are grouped whole numbers ("70.649"), so a
        // mix-up of the marks shows in either kind.
        QTest::newRow("worked run, marks , and .") << "," << worked << Enter(Field::Height)
                                                   << (Expected{Is(Field::Density, "2,808"),
                                                                Is(Field::Ae, "300,000"),
                                                                Is(Field::Ac, "0,000300 "),
                                                                Is(Field::N, "0,00084  "),
                                                                Is(Field::Risk, "0,00001415"),
                                                                {"riskColour", "green"},
                                                                {"riskBold", "1"},
                                                                Is(Field::InverseStrikes, "1186,91"),
                                                                Is(Field::InverseRisk, "70.649"),
                                                                Is(Field::ScaledInverseStrikes, "11.869.084"),
                                                                {"status", "btntext"}} +
                                                       optional)
                                                   << "";
        // The figures equal those of the run by Enter; what differs is the focus, which the click
        // moves to the button instead of leaving it on Height.
        QTest::newRow("worked run by a click on Compute Risks")
            << "." << worked << Click(Field::ComputeButton)
            << (Expected{Is(Field::Density, "2.808"),
                         Is(Field::Ae, "300.000"),
                         Is(Field::Ac, "0.000300 "),
                         Is(Field::N, "0.00084  "),
                         Is(Field::Risk, "0.00001415"),
                         {"riskColour", "green"},
                         {"riskBold", "1"},
                         Is(Field::InverseStrikes, "1186.91"),
                         Is(Field::InverseRisk, "70,649"),
                         Is(Field::ScaledInverseStrikes, "11,869,084"),
                         {"status", "btntext"},
                         Focused(Field::ComputeButton)} +
                optional)
            << "";
        // A density other than 0 takes precedence: Thunder Days is written from it ("27 ") instead
        // of being read. Here N is 2.5 x 0.0003 = 0.00075, and 1 / N gives 1333.33.
        QTest::newRow("density 2.5 gives 27 thunder days")
            << "."
            << Steps{Type(Field::Density, "2.5"), Type(Field::Length, "10"), Type(Field::Width, "10"),
                     Type(Field::Height, "5")}
            << Enter(Field::Density)
            << (Expected{Is(Field::ThunderDays, "27 "),
                         Is(Field::Density, "2.500"),
                         Is(Field::Ae, "300.000"),
                         Is(Field::Ac, "0.000300 "),
                         Is(Field::N, "0.00075  "),
                         Is(Field::Risk, "0.00001260"),
                         {"riskColour", "green"},
                         {"riskBold", "1"},
                         Is(Field::InverseStrikes, "1333.33"),
                         Is(Field::InverseRisk, "79,365"),
                         Is(Field::ScaledInverseStrikes, "13,333,333"),
                         {"status", "btntext"}} +
                optional)
            << "";
        // With the box ticked the density is 12 / 4 = 3.000, whatever Lightning Density held, and
        // N is 3 x 0.0003 = 0.0009. Thunder Days is not named, so this way of getting the density
        // must leave it untouched. Enter on the check box computes as it does on an edit.
        QTest::newRow("12 strikes over 4 with Use this") << "."
                                                         << Steps{Tick(),
                                                                  Type(Field::ThundersPerYear, "12"),
                                                                  Type(Field::AreaSize, "4"),
                                                                  Type(Field::Length, "10"),
                                                                  Type(Field::Width, "10"),
                                                                  Type(Field::Height, "5")}
                                                         << Enter(Field::UseMeasurements)
                                                         << (Expected{Is(Field::Density, "3.000"),
                                                                      Is(Field::Ae, "300.000"),
                                                                      Is(Field::Ac, "0.000300 "),
                                                                      Is(Field::N, "0.00090  "),
                                                                      Is(Field::Risk, "0.00001512"),
                                                                      {"riskColour", "green"},
                                                                      {"riskBold", "1"},
                                                                      Is(Field::InverseStrikes, "1111.11"),
                                                                      Is(Field::InverseRisk, "66,138"),
                                                                      Is(Field::ScaledInverseStrikes, "11,111,111"),
                                                                      {"status", "btntext"}} +
                                                             optional)
                                                         << "";
        // The area is 20 x 15 + 2 x 10 x (20 + 15) = 1000, so N is 1 x 0.001, and the chosen items
        // leave the risk equal to N. The row pins the boundary itself: a risk of 0.001 already
        // counts as needed, so a change from "at least" to "above" would fail here.
        QTest::newRow("risk at the double nearest 0.001 is red and needed")
            << "." << Steps{Type(Field::Density, "1"),       Type(Field::Length, "20"),
                            Type(Field::Width, "15"),        Type(Field::Height, "10"),
                            Choose(Field::OccupancyList, 2), Choose(Field::ConstructionList, 3),
                            Choose(Field::ContentsList, 2),  Choose(Field::LocationList, 1),
                            Choose(Field::TopographyList, 1)}
            << Enter(Field::Height)
            << (Expected{Is(Field::ThunderDays, "13 "),
                         Is(Field::Density, "1.000"),
                         Is(Field::Ae, "1000.000"),
                         Is(Field::Ac, "0.001000 "),
                         Is(Field::N, "0.00100  "),
                         Is(Field::Risk, "0.00100000"),
                         {"riskColour", "red"},
                         {"riskBold", "1"},
                         Is(Field::InverseStrikes, "1000.00"),
                         Is(Field::InverseRisk, "1,000"),
                         Is(Field::ScaledInverseStrikes, "10,000,000")} +
                needed)
            << "";
        // The area is 5 x 5 + 2 x 5 x (5 + 5) = 125, which brings the risk down to 0.00000590,
        // below the optional verdict. The second panel must be empty here.
        QTest::newRow("risk between 1e-6 and 1e-5 is green and not needed")
            << "."
            << Steps{Type(Field::ThunderDays, "30"), Type(Field::Density, "0"), Type(Field::Length, "5"),
                     Type(Field::Width, "5"), Type(Field::Height, "5")}
            << Enter(Field::Height)
            << Expected{Is(Field::Density, "2.808"),
                        Is(Field::Ae, "125.000"),
                        Is(Field::Ac, "0.000125 "),
                        Is(Field::N, "0.00035  "),
                        Is(Field::Risk, "0.00000590"),
                        {"riskColour", "green"},
                        {"riskBold", "1"},
                        Is(Field::InverseStrikes, "2848.58"),
                        Is(Field::InverseRisk, "169,558"),
                        Is(Field::ScaledInverseStrikes, "28,485,800"),
                        {"status", "btntext"},
                        {"Panel0", "Lightning Rod NOT needed!"},
                        {"Panel1", ""}}
            << "";
        // The steps hold a whole needed run, so the snapshot before the action has a red status
        // and a red risk. Moving the topography from item 1 to item 0 lowers the risk from 0.001
        // to 0.0003. Area and N are not named because both runs give the same ones.
        QTest::newRow("a needed run then a lower one: status colour back to normal")
            << "." << Steps{Type(Field::Density, "1"),        Type(Field::Length, "20"),
                            Type(Field::Width, "15"),         Type(Field::Height, "10"),
                            Choose(Field::OccupancyList, 2),  Choose(Field::ConstructionList, 3),
                            Choose(Field::ContentsList, 2),   Choose(Field::LocationList, 1),
                            Choose(Field::TopographyList, 1), Enter(Field::Height),
                            Choose(Field::TopographyList, 0)}
            << Enter(Field::Height)
            << (Expected{Is(Field::ThunderDays, "13 "),
                         Is(Field::Risk, "0.00030000"),
                         {"riskColour", "green"},
                         Is(Field::InverseRisk, "3,333"),
                         {"status", "btntext"}} +
                optional)
            << "";

        // The failure table, row by row.
        QTest::newRow("1.1 Thunders/Year no number: nothing changes")
            << "." << Steps{Tick(), Type(Field::ThundersPerYear, "x"), Type(Field::AreaSize, "4")}
            << Enter(Field::AreaSize) << Expected{} << "'x' is not a valid floating point value.";
        // Under the mark "." a comma is not taken as a decimal mark, and the text is refused whole
        // rather than read as 4 or 45.
        QTest::newRow("1.1 Size of your area no number: nothing changes")
            << "." << Steps{Tick(), Type(Field::ThundersPerYear, "12"), Type(Field::AreaSize, "4,5")}
            << Enter(Field::AreaSize) << Expected{} << "'4,5' is not a valid floating point value.";
        // 12 / 0 is reported as a division by zero, while 0 / 0 in the next row is an invalid
        // operation; the two must keep their separate messages.
        QTest::newRow("1.1 Size of your area zero: EZeroDivide, nothing changes")
            << "." << Steps{Tick(), Type(Field::ThundersPerYear, "12"), Type(Field::AreaSize, "0")}
            << Enter(Field::AreaSize) << Expected{} << "Floating point division by zero.";
        QTest::newRow("1.1 both zero: EInvalidOp, nothing changes")
            << "." << Steps{Tick(), Type(Field::ThundersPerYear, "0"), Type(Field::AreaSize, "0")}
            << Enter(Field::AreaSize) << Expected{} << "Invalid floating point operation.";
        QTest::newRow("1.2 Lightning Density no number: nothing changes")
            << "." << Steps{Type(Field::Density, "abc")} << Enter(Field::Density) << Expected{}
            << "'abc' is not a valid floating point value.";
        // Density is 0 first, because with any other number there the run would write Thunder Days
        // instead of reading it, and the bad text would go unnoticed.
        QTest::newRow("1.3 Thunder Days no number: nothing changes")
            << "." << Steps{Type(Field::Density, "0"), Type(Field::ThunderDays, "thirty")} << Enter(Field::ThunderDays)
            << Expected{} << "'thirty' is not a valid floating point value.";
        // The text "-5" is a valid number, so the failure comes from calculating with it and not
        // from reading it. Density must still show the 0 typed in the steps.
        QTest::newRow("1.3 Thunder Days negative: EInvalidOp, nothing changes")
            << "." << Steps{Type(Field::Density, "0"), Type(Field::ThunderDays, "-5")} << Enter(Field::ThunderDays)
            << Expected{} << "Invalid floating point operation.";
        // Results are written as the run goes and are not taken back: density and thunder days
        // come before Length is read, so they stay although the run fails.
        QTest::newRow("4 Length no number after 1.2: density and thunder days written")
            << "." << Steps{Type(Field::Density, "2.5"), Type(Field::Length, "x")} << Enter(Field::Length)
            << Expected{Is(Field::ThunderDays, "27 "), Is(Field::Density, "2.500")}
            << "'x' is not a valid floating point value.";
        // Empty dimensions are filled with a zero text before any of them is read, so Length and
        // Width show "0.0" even though Height then stops the run. Height is not empty and keeps
        // its "h".
        QTest::newRow("4 Height no number after 1.3: the fills of step 3 stay")
            << "."
            << Steps{Type(Field::Density, "0"), Type(Field::ThunderDays, "30"), Type(Field::Length, ""),
                     Type(Field::Width, ""), Type(Field::Height, "h")}
            << Enter(Field::Height)
            << Expected{Is(Field::Density, "2.808"), Is(Field::Length, "0.0"), Is(Field::Width, "0.0")}
            << "'h' is not a valid floating point value.";
        // The first run left 2.808 in Density, which is no longer 0, so the second run goes the
        // other way and writes Thunder Days back as "30 ". With all dimensions 0, N and the risk
        // are 0 and the inverse fails. The Risk text is not named: the old number stays, in navy.
        QTest::newRow("11 R = 0 after a run: Risk, figures and panels keep the previous run's")
            << "."
            << (worked + Steps{Enter(Field::Height), Type(Field::Length, "0"), Type(Field::Width, "0"),
                               Type(Field::Height, "0")})
            << Enter(Field::Height)
            << Expected{Is(Field::ThunderDays, "30 "), Is(Field::Ae, "0.000"), Is(Field::Ac, "0.000000 "),
                        Is(Field::N, "0.00000  "),     {"riskColour", "navy"}, {"status", "btntext"}}
            << "Floating point division by zero.";
        // Both lightning inputs are 0, so N is 0 x 0.001 and the risk is 0, although the area is
        // not. The status loses its red before the failure, while the panels still hold the
        // earlier run's texts.
        QTest::newRow("11 R = 0 after a needed run: status colour reset, Risk navy and bold")
            << "." << Steps{Type(Field::Density, "1"),        Type(Field::Length, "20"),
                            Type(Field::Width, "15"),         Type(Field::Height, "10"),
                            Choose(Field::OccupancyList, 2),  Choose(Field::ConstructionList, 3),
                            Choose(Field::ContentsList, 2),   Choose(Field::LocationList, 1),
                            Choose(Field::TopographyList, 1), Enter(Field::Height),
                            Type(Field::Density, "0"),        Type(Field::ThunderDays, "0")}
            << Enter(Field::ThunderDays)
            << Expected{Is(Field::Density, "0.000"), Is(Field::Ae, "1000.000"), Is(Field::Ac, "0.001000 "),
                        Is(Field::N, "0.00000  "),   {"riskColour", "navy"},    {"status", "btntext"}}
            << "Floating point division by zero.";
        // 1e200 x 1e200 is 1e400, above the largest double of about 1.8e308. The failure comes
        // before the area is written, so only density and thunder days have changed.
        QTest::newRow("any step: a figure beyond a double overflows")
            << "." << Steps{Type(Field::Density, "2.5"), Type(Field::Length, "1e200"), Type(Field::Width, "1e200")}
            << Enter(Field::Width) << Expected{Is(Field::ThunderDays, "27 "), Is(Field::Density, "2.500")}
            << "Floating point overflow.";

        // Mend: a list with no item stops at step 9 and names the list.
        QTest::newRow("a list with no item: error naming the list, steps 1 to 8 stay")
            << "." << (worked + Steps{Keys(Field::TopographyList, "q")}) << Enter(Field::TopographyList)
            << Expected{Is(Field::Density, "2.808"),
                        Is(Field::Ae, "300.000"),
                        Is(Field::Ac, "0.000300 "),
                        Is(Field::N, "0.00084  "),
                        {"status", "btntext"}}
            << "The text \"q\" is no item of the list \"Topografia\"";
        // A single Backspace must empty the whole text, as the message with "" shows. Enter is
        // pressed on another control here, so the error does not depend on the list having the
        // focus. Risk and the figures are not named and keep their texts.
        QTest::newRow("a list emptied by Backspace names the list too")
            << "," << (worked + Steps{Keys(Field::OccupancyList, "\b")}) << Enter(Field::ThunderDays)
            << Expected{Is(Field::Density, "2,808"),
                        Is(Field::Ae, "300,000"),
                        Is(Field::Ac, "0,000300 "),
                        Is(Field::N, "0,00084  "),
                        {"status", "btntext"}}
            << "The text \"\" is no item of the list \"Tipo de Ocupação\"";

        // Mend: the program's own zero texts read back under the user's mark.
        for (const QString &mark : {QStringLiteral("."), QStringLiteral(",")}) {
            // Both the density and the area are written with three decimals, so one text serves
            // for the two.
            const QString zero = "0" + mark + "000";
            // No steps at all: the run reads the texts the window opened with. If they were
            // written under one mark and read under another, this row would report a conversion
            // error instead of the division by zero.
            QTest::newRow(qPrintable(QStringLiteral("start values under %1: R = 0, not a conversion error").arg(mark)))
                << mark << Steps{} << Enter(Field::ThunderDays)
                << Expected{Is(Field::Density, zero),
                            Is(Field::Ae, zero),
                            Is(Field::Ac, "0" + mark + "000000 "),
                            Is(Field::N, "0" + mark + "00000  "),
                            {"riskColour", "navy"},
                            {"riskBold", "1"},
                            {"status", "btntext"}}
                << "Floating point division by zero.";
            // The empty Length counts as 0, which still leaves an area of 0 x 10 + 2 x 5 x (0 +
            // 10) = 100, so the run succeeds. The grouped figures are chosen by mark at the end
            // because their separator is the other mark and cannot be built from this one.
            QTest::newRow(qPrintable(QStringLiteral("empty Length under %1 is filled and reads as 0").arg(mark)))
                << mark
                << Steps{Type(Field::ThunderDays, "30"), Type(Field::Density, "0"), Type(Field::Length, ""),
                         Type(Field::Width, "10"), Type(Field::Height, "5")}
                << Enter(Field::Height)
                << (Expected{Is(Field::Length, "0" + mark + "0"),
                             Is(Field::Density, "2" + mark + "808"),
                             Is(Field::Ae, "100" + mark + "000"),
                             Is(Field::Ac, "0" + mark + "000100 "),
                             Is(Field::N, "0" + mark + "00028  "),
                             Is(Field::Risk, "0" + mark + "00000472"),
                             {"riskColour", "green"},
                             {"riskBold", "1"},
                             Is(Field::InverseStrikes, "3560" + mark + "73"),
                             {"status", "btntext"},
                             {"Panel0", "Lightning Rod NOT needed!"},
                             {"Panel1", ""}} +
                    Expected{mark == u"." ? Is(Field::InverseRisk, "211,948") : Is(Field::InverseRisk, "211.948"),
                             mark == u"." ? Is(Field::ScaledInverseStrikes, "35,607,251")
                                          : Is(Field::ScaledInverseStrikes, "35.607.251")})
                << "";
        }

        // Reset Values.
        QTest::newRow("reset at start under ,: the four lightning inputs, nothing else")
            << "," << Steps{} << Click(Field::ResetButton)
            << Expected{Is(Field::ThunderDays, "0,0"), Is(Field::ThundersPerYear, "0,0"), Focused(Field::ResetButton)}
            << "";
        // Lightning Density and the area size are reset too but are not named: they already hold
        // "0.0" in a window just opened, so nothing visible changes there.
        QTest::newRow("reset at start under .: the zero text follows the mark")
            << "." << Steps{} << Click(Field::ResetButton)
            << Expected{Is(Field::ThunderDays, "0.0"), Is(Field::ThundersPerYear, "0.0"), Focused(Field::ResetButton)}
            << "";
        // With no decimal mark "0.0" cannot be written, so the zero is a plain "0". The two edits
        // are typed full first so that the reset has something to replace.
        QTest::newRow("reset with no decimal mark writes 0")
            << "" << Steps{Type(Field::Density, "7"), Type(Field::AreaSize, "3")} << Click(Field::ResetButton)
            << Expected{Is(Field::Density, "0"), Is(Field::AreaSize, "0"), Focused(Field::ResetButton)} << "";
        // The results and the dimensions are not named, so the reset must leave Risk, the figures,
        // both panels and the colours as the run wrote them.
        QTest::newRow("reset after a run keeps the results")
            << "." << (worked + Steps{Enter(Field::Height)}) << Click(Field::ResetButton)
            << Expected{Is(Field::ThunderDays, "0.0"), Is(Field::ThundersPerYear, "0.0"), Is(Field::Density, "0.0"),
                        Focused(Field::ResetButton)}
            << "";
        // The "x" in Length is there to show that a reset neither reads nor clears the dimensions:
        // it raises no error, and the text stays.
        QTest::newRow("reset unticks Use this and zeroes 12 over 4")
            << "."
            << Steps{Tick(), Type(Field::ThundersPerYear, "12"), Type(Field::AreaSize, "4"), Type(Field::Length, "x")}
            << Click(Field::ResetButton)
            << Expected{Is(Field::ThunderDays, "0.0"),
                        Is(Field::ThundersPerYear, "0.0"),
                        Is(Field::AreaSize, "0.0"),
                        {"check", "0"},
                        Focused(Field::ResetButton)}
            << "";
        // The steps prepare a building but do not compute it. If Enter also ran the computation,
        // area, N and Risk would change without being named, and the row would fail.
        QTest::newRow("Enter on Reset Values resets and does not compute")
            << "." << (worked + Steps{Tick()}) << Enter(Field::ResetButton)
            << Expected{Is(Field::ThunderDays, "0.0"),
                        Is(Field::ThundersPerYear, "0.0"),
                        Is(Field::Density, "0.0"),
                        {"check", "0"},
                        Focused(Field::ResetButton)}
            << "";
        QTest::newRow("a second reset changes nothing")
            << "." << Steps{Click(Field::ResetButton)} << Click(Field::ResetButton) << Expected{} << "";
        // The reset's own zero text must be readable again under the same mark. The density is
        // then 0 while the area is still 300, so the run gets as far as a risk of 0 and fails
        // there.
        QTest::newRow("after a reset under , Compute Risks reads 0,0 and stops at R = 0")
            << ","
            << Steps{Type(Field::Length, "10"), Type(Field::Width, "10"), Type(Field::Height, "5"),
                     Click(Field::ResetButton)}
            << Enter(Field::Height)
            << Expected{Is(Field::Density, "0,000"), Is(Field::Ae, "300,000"), Is(Field::Ac, "0,000300 "),
                        Is(Field::N, "0,00000  "),   {"riskColour", "navy"},   {"riskBold", "1"},
                        {"status", "btntext"}}
            << "Floating point division by zero.";
    }
    // The window is photographed before and after the action. The first picture, overlaid with the
    // row's expectations, is what the second must equal.
    void commands_leave_the_window_as_expected()
    {
        QFETCH(QString, marks);
        QFETCH(Steps, steps);
        QFETCH(Step, action);
        QFETCH(Expected, expected);
        QFETCH(QString, dialog);

        // The marks come before the window is built, because the window's opening texts are
        // written under the marks in use.
        SetMarks(marks);
        open();
        test::ErrorRecorder errors;
        for (const Step& step : steps)
            run(step);
        // Only what the action itself reports may count; a step that was meant to fail has left
        // its message here.
        errors.messages.clear();

        Screen wanted = snapshot();
        run(action);
        // The focus stays on the control where Enter was pressed, or moves
        // to the button that was clicked, unless the row says otherwise.
        wanted["focus"] = Key(action.field);
        // Applied after the assumed focus, so a row that names "focus" overrides it.
        for (const Shown& item : expected)
            wanted[item.key] = item.text;
        const Screen shown = snapshot();
        // Each pair is compared as "key=value", so a failure message says which part of the window
        // differs. The count check comes first because at() throws for a key that is absent.
        for (const auto& [key, value] : wanted) {
            QVERIFY2(shown.count(key) == 1, qPrintable(key));
            QCOMPARE(key + u'=' + shown.at(key), key + u'=' + value);
        }
        QStringList texts;
        for (const std::string& message : errors.messages)
            texts << QString::fromStdString(ErrorDialogText(message));
        // The lists must be equal, so a second error from one action fails the row just as a wrong
        // text does.
        QCOMPARE(texts, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
    }

    // After an R = 0 failure, non-zero dimensions compute normally: the
    // fault left nothing behind.
    void a_failed_run_leaves_no_trace_in_the_next_one()
    {
        SetMarks(QStringLiteral("."));
        open();
        test::ErrorRecorder errors;
        // All dimensions are 0, which makes the risk 0 and stops the run at its inverse.
        for (const Step& step : {Type(Field::ThunderDays, "30"), Type(Field::Density, "0"), Type(Field::Length, "0"),
                                 Type(Field::Width, "0"), Type(Field::Height, "0"), Enter(Field::Height)})
            run(step);
        QCOMPARE(errors.messages.size(), std::size_t{1});
        // The recorder keeps the message as reported, without the full stop that the dialog text
        // in the rows above has.
        QCOMPARE(QString::fromStdString(errors.messages[0]), QStringLiteral("Floating point division by zero"));
        // Density goes back to 0 because the failed run has written its own value there; with that
        // left in place the run would not read Thunder Days. The 30 typed earlier is not typed
        // again.
        for (const Step& step : {Type(Field::Density, "0"), Type(Field::Length, "10"), Type(Field::Width, "10"),
                                 Type(Field::Height, "5"), Enter(Field::Height)})
            run(step);
        // Still the one message of the first run, so the second reported none.
        QCOMPARE(errors.messages.size(), std::size_t{1});
        const Screen shown = snapshot();
        QCOMPARE(shown.at(Key(Field::Risk)), QStringLiteral("0.00001415"));
        QCOMPARE(shown.at(Key(Field::InverseRisk)), QStringLiteral("70,649"));
        QCOMPARE(shown.at(Key(Field::ScaledInverseStrikes)), QStringLiteral("11,869,084"));
        // The failed run had turned the risk navy; a good run must set the colour anew.
        QCOMPARE(shown.at("riskColour"), QStringLiteral("green"));
        QCOMPARE(shown.at("Panel0"), QStringLiteral("Lightning Rod or Dissipator unneeded, but optional!"));
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::Height));
    }

    // What Compute Risks writes into a label widens it, never cut.
    void long_figures_widen_their_labels()
    {
        SetMarks(QStringLiteral("."));
        open();
        test::ErrorRecorder errors;
        // Tiny inputs make huge inverses. By the arithmetic of the rows above, the area is 0.0005,
        // N is 0.0001 x 0.0000000005 = 5e-14, and the last figure is about 2e17, eighteen digits
        // plus separators.
        for (const Step& step : {Type(Field::Density, "0.0001"), Type(Field::Length, "0.01"),
                                 Type(Field::Width, "0.01"), Type(Field::Height, "0.01"), Enter(Field::Height)})
            run(step);
        // Checked first, since a run that failed would leave short texts in the labels and the
        // width checks would prove nothing.
        QVERIFY(errors.messages.empty());
        for (const Field figure : Figures) {
            auto* label = qobject_cast<QLabel*>(window_->control(figure));
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(Key(figure)));
        }
        // QRect::right() is left + width - 1, so one is added to get the true edge. The widest
        // figure may grow but must still end inside the client area.
        QVERIFY(window_->control(Field::ScaledInverseStrikes)->geometry().right() + 1 <= window_->clientArea()->width());
    }

private:
    static void SetMarks(const QString& decimal)
    {
        // Everything but a decimal comma gets "," as its group mark, including the empty mark of
        // the reset row.
        const std::string group = decimal == u"," ? "." : ",";
        // The setting outlives the window and the row, so each test sets its marks before calling
        // open().
        SetRegionalMarks({.decimal = decimal.toStdString(), .group = group});
    }

    // The window must be shown and active before any key is sent, as the focus checks in focus()
    // would fail otherwise.
    void open()
    {
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
    }

    void focus(Field field)
    {
        QWidget* widget = window_->control(field);
        QVERIFY2(widget != nullptr, qPrintable(Key(field)));
        // The Tab reason matters: a line edit selects its whole text when it gets the focus that
        // way, and typing then replaces the old text instead of adding to it.
        widget->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
    }

    // A failed check in here returns from this function alone. The row is marked as failed, but
    // the caller goes on with the next step, so the first message reported is the one to look at.
    void run(const Step& step)
    {
        switch (step.act) {
        case Step::Act::Tick:
            test::Click(*window_, window_->control(step.field), QPoint(6, 8));
            return;
        case Step::Act::Enter:
            focus(step.field);
            test::Press(*window_, Qt::Key_Return);
            return;
        case Step::Act::Click:
            test::Click(*window_, window_->control(step.field));
            return;
        case Step::Act::Choose: {
            auto* combo = qobject_cast<QComboBox*>(window_->control(step.field));
            focus(step.field);
            test::Press(*window_, Qt::Key_Down, Qt::AltModifier);
            // The popup may open with a delay; arrows sent before it is visible would act on the
            // closed list.
            QTRY_VERIFY(combo->view()->isVisible());
            // The start index is read once and then counted, because the arrows move only the
            // popup's highlight until Enter confirms it. From item 0 to item 2 this presses Down
            // twice, and the loop below then has nothing to do.
            for (int i = combo->currentIndex(); i < step.item; ++i)
                test::Press(*window_, Qt::Key_Down);
            for (int i = combo->currentIndex(); i > step.item; --i)
                test::Press(*window_, Qt::Key_Up);
            test::Press(*window_, Qt::Key_Return);
            // Waits for the popup to close, so that the next step's keys reach the window and not
            // the list.
            QTRY_VERIFY(!combo->view()->isVisible());
            QCOMPARE(combo->currentIndex(), step.item);
            return;
        }
        case Step::Act::Keys:
            focus(step.field);
            for (const QChar c : step.text) {
                if (c == u'\b')
                    test::Press(*window_, Qt::Key_Backspace);
                else
                    QTest::keyClick(window_->windowHandle(), c.toLatin1());
            }
            return;
        case Step::Act::Type:
            focus(step.field); // selects the whole text, which typing replaces
            if (step.text.isEmpty())
                test::Press(*window_, Qt::Key_Backspace);
            else
                test::Type(*window_, step.text);
            // Makes sure that the keys arrived and that the edit took them unchanged, so a later
            // mismatch comes from the command and not from the typing.
            QCOMPARE(qobject_cast<QLineEdit*>(window_->control(step.field))->text(), step.text);
            return;
        }
    }

    // The fixed colours are tested before the palette's. Where the palette uses one colour for
    // both button text and text, the answer is "btntext", so "text" appears only when the two
    // differ.
    QString colourName(const QColor& colour) const
    {
        if (colour == QColor(0, 0, 0x80))
            return QStringLiteral("navy");
        if (colour == QColor(0, 0x80, 0))
            return QStringLiteral("green");
        if (colour == QColor(0xFF, 0, 0))
            return QStringLiteral("red");
        if (colour == window_->palette().color(QPalette::Active, QPalette::ButtonText))
            return QStringLiteral("btntext");
        if (colour == window_->palette().color(QPalette::Active, QPalette::Text))
            return QStringLiteral("text");
        // A colour that has no name here still gives a distinct text (#rrggbb), which the
        // comparison and its failure message can show.
        return colour.name();
    }

    // Covers everything a row can compare. What is not recorded here is not checked, so a new
    // control must be added for the rows to notice a change in it.
    Screen snapshot() const
    {
        Screen screen;
        for (const Field edit : Edits)
            screen[Key(edit)] = qobject_cast<QLineEdit*>(window_->control(edit))->text();
        for (const Field figure : Figures)
            screen[Key(figure)] = qobject_cast<QLabel*>(window_->control(figure))->text();
        for (const Field list : ListFields) {
            auto* combo = qobject_cast<QComboBox*>(window_->control(list));
            // Index and text are both kept, since a typed text can stand in a list without any
            // item being chosen.
            screen[Key(list)] = QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
        }
        QWidget* risk = window_->control(Field::Risk);
        // The Active group is read explicitly here and in colourName(), so both sides of the
        // colour comparison come from the same group.
        screen["riskColour"] = colourName(risk->palette().color(QPalette::Active, QPalette::Text));
        screen["riskBold"] = risk->font().bold() ? QStringLiteral("1") : QStringLiteral("0");
        screen["status"] = colourName(window_->statusBar()->textColour());
        screen["Panel0"] = window_->statusBar()->panel(0)->text();
        screen["Panel1"] = window_->statusBar()->panel(1)->text();
        screen["check"] = qobject_cast<QCheckBox*>(window_->control(Field::UseMeasurements))->isChecked() ? "1" : "0";
        screen["radio"] = QString::number(window_->face().experimentalValuesIndex());
        QWidget* focus = QApplication::focusWidget();
        // With nothing focused the text is empty, which equals no control's name and so fails the
        // row's focus check.
        screen["focus"] = focus != nullptr ? focus->objectName() : QString();
        return screen;
    }

    // Empty between rows: open() fills it and cleanup() empties it, so no row inherits another's
    // window.
    std::unique_ptr<MainWindow> window_;
    // Lives as long as the test object, not one window, so it covers the opening and closing of
    // each window as well.
    test::ModalWatchdog watchdog_;
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class, for its meta-object to be compiled.
LIGHTNING_WINDOW_TEST_MAIN(ComputeRisksWindowTest)
#include "ComputeRisksWindowTest.moc"
