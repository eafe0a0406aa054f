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
#include "calculator/ErrorDialogText.h"
#include "numtext/RegionalMarks.h"
#include "ui/StatusBar.h"

using namespace lightning;

namespace {

const QStringList Edits = {"LabeledEdit1", "LabeledEdit2", "LabeledEdit3", "LabeledEdit4", "LabeledEdit5",
                           "LabeledEdit6", "LabeledEdit7", "LabeledEdit8", "LabeledEdit9", "LabeledEdit10",
                           "LabeledEdit11"};
const QStringList Figures = {"Label6", "Label10", "Label13"};

using Screen = std::map<QString, QString>;

// Steps, one a string:
//   "LabeledEdit6=10"   focus the edit by Tab's way and type the text ("" empties it)
//   "ComboBox1#2"       open the list with Alt+Down, arrow to item 2, Enter
//   "ComboBox5:q"       focus the list and type "q"
//   "tick"              click "Use this"
//   "enter@NAME"        focus NAME and press Enter
//   "click@NAME"        click NAME
//   "marks=X"           decimal mark X ("" for none); the group mark is the other of . and ,
struct Steps {
    QStringList before; // run first, with any error they raise
    QString last;       // the action whose effects the row checks
};

} // namespace

class ComputeRisksWindowTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        window_.reset();
        QCOMPARE(watchdog_.unexpected, 0);
    }

    void commands_leave_the_window_as_expected_data()
    {
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("dialog");

        const QStringList worked = {"LabeledEdit1=30", "LabeledEdit9=0", "LabeledEdit6=10", "LabeledEdit8=10",
                                    "LabeledEdit7=5"};
        const QStringList optional = {"Panel0=Lightning Rod or Dissipator unneeded, but optional!",
                                      "Panel1=Lightning Dissipators are inexpensives"};
        const QStringList needed = {"Panel0=Lightning Rod or Dissipator NEEDED!",
                                    "Panel1=Lightning Dissipators are inexpensives", "status=red"};

        // The worked example, under both marks.
        QTest::newRow("worked run, marks . and ,")
            << "." << worked << "enter@LabeledEdit7"
            << (QStringList{"LabeledEdit9=2.808", "LabeledEdit3=300.000", "LabeledEdit10=0.000300 ",
                            "LabeledEdit4=0.00084  ", "LabeledEdit5=0.00001415", "riskColour=green", "riskBold=1",
                            "Label6=1186.91", "Label10=70,649", "Label13=11,869,084", "status=btntext"}
                + optional)
            << "";
        QTest::newRow("worked run, marks , and .")
            << "," << worked << "enter@LabeledEdit7"
            << (QStringList{"LabeledEdit9=2,808", "LabeledEdit3=300,000", "LabeledEdit10=0,000300 ",
                            "LabeledEdit4=0,00084  ", "LabeledEdit5=0,00001415", "riskColour=green", "riskBold=1",
                            "Label6=1186,91", "Label10=70.649", "Label13=11.869.084", "status=btntext"}
                + optional)
            << "";
        QTest::newRow("worked run by a click on Compute Risks")
            << "." << worked << "click@BitBtn1"
            << (QStringList{"LabeledEdit9=2.808", "LabeledEdit3=300.000", "LabeledEdit10=0.000300 ",
                            "LabeledEdit4=0.00084  ", "LabeledEdit5=0.00001415", "riskColour=green", "riskBold=1",
                            "Label6=1186.91", "Label10=70,649", "Label13=11,869,084", "status=btntext",
                            "focus=BitBtn1"}
                + optional)
            << "";
        QTest::newRow("density 2.5 gives 27 thunder days")
            << "." << QStringList{"LabeledEdit9=2.5", "LabeledEdit6=10", "LabeledEdit8=10", "LabeledEdit7=5"}
            << "enter@LabeledEdit9"
            << (QStringList{"LabeledEdit1=27 ", "LabeledEdit9=2.500", "LabeledEdit3=300.000",
                            "LabeledEdit10=0.000300 ", "LabeledEdit4=0.00075  ", "LabeledEdit5=0.00001260",
                            "riskColour=green", "riskBold=1", "Label6=1333.33", "Label10=79,365",
                            "Label13=13,333,333", "status=btntext"}
                + optional)
            << "";
        QTest::newRow("12 strikes over 4 with Use this")
            << "." << QStringList{"tick", "LabeledEdit2=12", "LabeledEdit11=4", "LabeledEdit6=10", "LabeledEdit8=10",
                                  "LabeledEdit7=5"}
            << "enter@CheckBox1"
            << (QStringList{"LabeledEdit9=3.000", "LabeledEdit3=300.000", "LabeledEdit10=0.000300 ",
                            "LabeledEdit4=0.00090  ", "LabeledEdit5=0.00001512", "riskColour=green", "riskBold=1",
                            "Label6=1111.11", "Label10=66,138", "Label13=11,111,111", "status=btntext"}
                + optional)
            << "";
        QTest::newRow("risk at the double nearest 0.001 is red and needed")
            << "." << QStringList{"LabeledEdit9=1", "LabeledEdit6=20", "LabeledEdit8=15", "LabeledEdit7=10",
                                  "ComboBox1#2", "ComboBox2#3", "ComboBox3#2", "ComboBox4#1", "ComboBox5#1"}
            << "enter@LabeledEdit7"
            << (QStringList{"LabeledEdit1=13 ", "LabeledEdit9=1.000", "LabeledEdit3=1000.000",
                            "LabeledEdit10=0.001000 ", "LabeledEdit4=0.00100  ", "LabeledEdit5=0.00100000",
                            "riskColour=red", "riskBold=1", "Label6=1000.00", "Label10=1,000",
                            "Label13=10,000,000"}
                + needed)
            << "";
        QTest::newRow("risk between 1e-6 and 1e-5 is green and not needed")
            << "." << QStringList{"LabeledEdit1=30", "LabeledEdit9=0", "LabeledEdit6=5", "LabeledEdit8=5",
                                  "LabeledEdit7=5"}
            << "enter@LabeledEdit7"
            << QStringList{"LabeledEdit9=2.808", "LabeledEdit3=125.000", "LabeledEdit10=0.000125 ",
                           "LabeledEdit4=0.00035  ", "LabeledEdit5=0.00000590", "riskColour=green", "riskBold=1",
                           "Label6=2848.58", "Label10=169,558", "Label13=28,485,800", "status=btntext",
                           "Panel0=Lightning Rod NOT needed!", "Panel1="}
            << "";
        QTest::newRow("a needed run then a lower one: status colour back to normal")
            << "." << QStringList{"LabeledEdit9=1", "LabeledEdit6=20", "LabeledEdit8=15", "LabeledEdit7=10",
                                  "ComboBox1#2", "ComboBox2#3", "ComboBox3#2", "ComboBox4#1", "ComboBox5#1",
                                  "enter@LabeledEdit7", "ComboBox5#0"}
            << "enter@LabeledEdit7"
            << (QStringList{"LabeledEdit1=13 ", "LabeledEdit5=0.00030000", "riskColour=green", "Label10=3,333",
                            "status=btntext"}
                + optional)
            << "";

        // The failure table, row by row.
        QTest::newRow("1.1 Thunders/Year no number: nothing changes")
            << "." << QStringList{"tick", "LabeledEdit2=x", "LabeledEdit11=4"} << "enter@LabeledEdit11"
            << QStringList{} << "'x' is not a valid floating point value.";
        QTest::newRow("1.1 Size of your area no number: nothing changes")
            << "." << QStringList{"tick", "LabeledEdit2=12", "LabeledEdit11=4,5"} << "enter@LabeledEdit11"
            << QStringList{} << "'4,5' is not a valid floating point value.";
        QTest::newRow("1.1 Size of your area zero: EZeroDivide, nothing changes")
            << "." << QStringList{"tick", "LabeledEdit2=12", "LabeledEdit11=0"} << "enter@LabeledEdit11"
            << QStringList{} << "Floating point division by zero.";
        QTest::newRow("1.1 both zero: EInvalidOp, nothing changes")
            << "." << QStringList{"tick", "LabeledEdit2=0", "LabeledEdit11=0"} << "enter@LabeledEdit11"
            << QStringList{} << "Invalid floating point operation.";
        QTest::newRow("1.2 Lightning Density no number: nothing changes")
            << "." << QStringList{"LabeledEdit9=abc"} << "enter@LabeledEdit9" << QStringList{}
            << "'abc' is not a valid floating point value.";
        QTest::newRow("1.3 Thunder Days no number: nothing changes")
            << "." << QStringList{"LabeledEdit9=0", "LabeledEdit1=thirty"} << "enter@LabeledEdit1" << QStringList{}
            << "'thirty' is not a valid floating point value.";
        QTest::newRow("1.3 Thunder Days negative: EInvalidOp, nothing changes")
            << "." << QStringList{"LabeledEdit9=0", "LabeledEdit1=-5"} << "enter@LabeledEdit1" << QStringList{}
            << "Invalid floating point operation.";
        QTest::newRow("4 Length no number after 1.2: density and thunder days written")
            << "." << QStringList{"LabeledEdit9=2.5", "LabeledEdit6=x"} << "enter@LabeledEdit6"
            << QStringList{"LabeledEdit1=27 ", "LabeledEdit9=2.500"} << "'x' is not a valid floating point value.";
        QTest::newRow("4 Height no number after 1.3: the fills of step 3 stay")
            << "." << QStringList{"LabeledEdit9=0", "LabeledEdit1=30", "LabeledEdit6=", "LabeledEdit8=", "LabeledEdit7=h"}
            << "enter@LabeledEdit7"
            << QStringList{"LabeledEdit9=2.808", "LabeledEdit6=0.0", "LabeledEdit8=0.0"}
            << "'h' is not a valid floating point value.";
        QTest::newRow("11 R = 0 after a run: Risk, figures and panels keep the previous run's")
            << "." << (worked + QStringList{"enter@LabeledEdit7", "LabeledEdit6=0", "LabeledEdit8=0", "LabeledEdit7=0"})
            << "enter@LabeledEdit7"
            << QStringList{"LabeledEdit1=30 ", "LabeledEdit3=0.000", "LabeledEdit10=0.000000 ",
                           "LabeledEdit4=0.00000  ", "riskColour=navy", "status=btntext"}
            << "Floating point division by zero.";
        QTest::newRow("11 R = 0 after a needed run: status colour reset, Risk navy and bold")
            << "." << QStringList{"LabeledEdit9=1", "LabeledEdit6=20", "LabeledEdit8=15", "LabeledEdit7=10",
                                  "ComboBox1#2", "ComboBox2#3", "ComboBox3#2", "ComboBox4#1", "ComboBox5#1",
                                  "enter@LabeledEdit7", "LabeledEdit9=0", "LabeledEdit1=0"}
            << "enter@LabeledEdit1"
            << QStringList{"LabeledEdit9=0.000", "LabeledEdit3=1000.000", "LabeledEdit10=0.001000 ",
                           "LabeledEdit4=0.00000  ", "riskColour=navy", "status=btntext"}
            << "Floating point division by zero.";
        QTest::newRow("any step: a figure beyond a double overflows")
            << "." << QStringList{"LabeledEdit9=2.5", "LabeledEdit6=1e200", "LabeledEdit8=1e200"}
            << "enter@LabeledEdit8" << QStringList{"LabeledEdit1=27 ", "LabeledEdit9=2.500"}
            << "Floating point overflow.";

        // Mend: a list with no item stops at step 9 and names the list.
        QTest::newRow("a list with no item: error naming the list, steps 1 to 8 stay")
            << "." << (worked + QStringList{"ComboBox5:q"}) << "enter@ComboBox5"
            << QStringList{"LabeledEdit9=2.808", "LabeledEdit3=300.000", "LabeledEdit10=0.000300 ",
                           "LabeledEdit4=0.00084  ", "status=btntext"}
            << "The text \"q\" is no item of the list \"Topografia\"";
        QTest::newRow("a list emptied by Backspace names the list too")
            << "," << (worked + QStringList{"ComboBox1:\b"}) << "enter@LabeledEdit1"
            << QStringList{"LabeledEdit9=2,808", "LabeledEdit3=300,000", "LabeledEdit10=0,000300 ",
                           "LabeledEdit4=0,00084  ", "status=btntext"}
            << "The text \"\" is no item of the list \"Tipo de Ocupação\"";

        // Mend: the program's own zero texts read back under the user's mark.
        for (const QString& mark : {QStringLiteral("."), QStringLiteral(",")}) {
            const QString zero = "0" + mark + "000";
            QTest::newRow(qPrintable(QStringLiteral("start values under %1: R = 0, not a conversion error").arg(mark)))
                << mark << QStringList{} << "enter@LabeledEdit1"
                << QStringList{"LabeledEdit9=" + zero, "LabeledEdit3=" + zero, "LabeledEdit10=0" + mark + "000000 ",
                               "LabeledEdit4=0" + mark + "00000  ", "riskColour=navy", "riskBold=1", "status=btntext"}
                << "Floating point division by zero.";
            QTest::newRow(qPrintable(QStringLiteral("empty Length under %1 is filled and reads as 0").arg(mark)))
                << mark << QStringList{"LabeledEdit1=30", "LabeledEdit9=0", "LabeledEdit6=", "LabeledEdit8=10",
                                       "LabeledEdit7=5"}
                << "enter@LabeledEdit7"
                << (QStringList{"LabeledEdit6=0" + mark + "0", "LabeledEdit9=2" + mark + "808",
                                "LabeledEdit3=100" + mark + "000", "LabeledEdit10=0" + mark + "000100 ",
                                "LabeledEdit4=0" + mark + "00028  ", "LabeledEdit5=0" + mark + "00000472",
                                "riskColour=green", "riskBold=1", "Label6=3560" + mark + "73",
                                "status=btntext", "Panel0=Lightning Rod NOT needed!", "Panel1="}
                    + QStringList{mark == u"." ? "Label10=211,948" : "Label10=211.948",
                                  mark == u"." ? "Label13=35,607,251" : "Label13=35.607.251"})
                << "";
        }

        // Reset Values.
        QTest::newRow("reset at start under ,: the four lightning inputs, nothing else")
            << "," << QStringList{} << "click@Button1"
            << QStringList{"LabeledEdit1=0,0", "LabeledEdit2=0,0", "focus=Button1"} << "";
        QTest::newRow("reset at start under .: the zero text follows the mark")
            << "." << QStringList{} << "click@Button1"
            << QStringList{"LabeledEdit1=0.0", "LabeledEdit2=0.0", "focus=Button1"} << "";
        QTest::newRow("reset with no decimal mark writes 0")
            << "" << QStringList{"LabeledEdit9=7", "LabeledEdit11=3"} << "click@Button1"
            << QStringList{"LabeledEdit9=0", "LabeledEdit11=0", "focus=Button1"} << "";
        QTest::newRow("reset after a run keeps the results")
            << "." << (worked + QStringList{"enter@LabeledEdit7"}) << "click@Button1"
            << QStringList{"LabeledEdit1=0.0", "LabeledEdit2=0.0", "LabeledEdit9=0.0", "focus=Button1"} << "";
        QTest::newRow("reset unticks Use this and zeroes 12 over 4")
            << "." << QStringList{"tick", "LabeledEdit2=12", "LabeledEdit11=4", "LabeledEdit6=x"} << "click@Button1"
            << QStringList{"LabeledEdit1=0.0", "LabeledEdit2=0.0", "LabeledEdit11=0.0", "check=0", "focus=Button1"}
            << "";
        QTest::newRow("Enter on Reset Values resets and does not compute")
            << "." << (worked + QStringList{"tick"}) << "enter@Button1"
            << QStringList{"LabeledEdit1=0.0", "LabeledEdit2=0.0", "LabeledEdit9=0.0", "check=0", "focus=Button1"}
            << "";
        QTest::newRow("a second reset changes nothing")
            << "." << QStringList{"click@Button1"} << "click@Button1" << QStringList{} << "";
        QTest::newRow("after a reset under , Compute Risks reads 0,0 and stops at R = 0")
            << "," << QStringList{"LabeledEdit6=10", "LabeledEdit8=10", "LabeledEdit7=5", "click@Button1"}
            << "enter@LabeledEdit7"
            << QStringList{"LabeledEdit9=0,000", "LabeledEdit3=300,000", "LabeledEdit10=0,000300 ",
                           "LabeledEdit4=0,00000  ", "riskColour=navy", "riskBold=1", "status=btntext"}
            << "Floating point division by zero.";
    }
    void commands_leave_the_window_as_expected()
    {
        QFETCH(QString, marks);
        QFETCH(QStringList, steps);
        QFETCH(QString, action);
        QFETCH(QStringList, expected);
        QFETCH(QString, dialog);

        SetMarks(marks);
        open();
        test::ErrorRecorder errors;
        for (const QString& step : steps)
            run(step);
        errors.messages.clear();

        Screen wanted = snapshot();
        run(action);
        // The focus stays on the control where Enter was pressed, or moves
        // to the button that was clicked, unless the row says otherwise.
        wanted["focus"] = action.section(u'@', 1);
        for (const QString& item : expected) {
            const qsizetype eq = item.indexOf(u'=');
            wanted[item.left(eq)] = item.mid(eq + 1);
        }
        const Screen shown = snapshot();
        for (const auto& [key, value] : wanted) {
            QVERIFY2(shown.count(key) == 1, qPrintable(key));
            QCOMPARE(key + u'=' + shown.at(key), key + u'=' + value);
        }
        QStringList texts;
        for (const std::string& message : errors.messages)
            texts << QString::fromStdString(ErrorDialogText(message));
        QCOMPARE(texts, dialog.isEmpty() ? QStringList{} : QStringList{dialog});
    }

    // After an R = 0 failure, non-zero dimensions compute normally: the
    // fault left nothing behind.
    void a_failed_run_leaves_no_trace_in_the_next_one()
    {
        SetMarks(QStringLiteral("."));
        open();
        test::ErrorRecorder errors;
        for (const char* step : {"LabeledEdit1=30", "LabeledEdit9=0", "LabeledEdit6=0", "LabeledEdit8=0",
                                 "LabeledEdit7=0", "enter@LabeledEdit7"})
            run(QString::fromLatin1(step));
        QCOMPARE(errors.messages.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(errors.messages[0]), QStringLiteral("Floating point division by zero"));
        for (const char* step : {"LabeledEdit9=0", "LabeledEdit6=10", "LabeledEdit8=10", "LabeledEdit7=5",
                                 "enter@LabeledEdit7"})
            run(QString::fromLatin1(step));
        QCOMPARE(errors.messages.size(), std::size_t{1});
        const Screen shown = snapshot();
        QCOMPARE(shown.at("LabeledEdit5"), QStringLiteral("0.00001415"));
        QCOMPARE(shown.at("Label10"), QStringLiteral("70,649"));
        QCOMPARE(shown.at("Label13"), QStringLiteral("11,869,084"));
        QCOMPARE(shown.at("riskColour"), QStringLiteral("green"));
        QCOMPARE(shown.at("Panel0"), QStringLiteral("Lightning Rod or Dissipator unneeded, but optional!"));
        QCOMPARE(QApplication::focusWidget(), window_->control(u"LabeledEdit7"));
    }

    // What Compute Risks writes into a label widens it, never cut.
    void long_figures_widen_their_labels()
    {
        SetMarks(QStringLiteral("."));
        open();
        test::ErrorRecorder errors;
        for (const char* step : {"LabeledEdit9=0.0001", "LabeledEdit6=0.01", "LabeledEdit8=0.01",
                                 "LabeledEdit7=0.01", "enter@LabeledEdit7"})
            run(QString::fromLatin1(step));
        QVERIFY(errors.messages.empty());
        for (const QString& name : Figures) {
            auto* label = qobject_cast<QLabel*>(window_->control(name));
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(name));
        }
        QVERIFY(window_->control(u"Label13")->geometry().right() + 1 <= window_->clientArea()->width());
    }

private:
    static void SetMarks(const QString& decimal)
    {
        const std::string group = decimal == u"," ? "." : ",";
        SetRegionalMarks({.decimal = decimal.toStdString(), .group = group});
    }

    void open()
    {
        window_ = std::make_unique<MainWindow>();
        QVERIFY(test::ShowActive(*window_));
    }

    void focus(const QString& name)
    {
        QWidget* widget = window_->control(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        widget->setFocus(Qt::TabFocusReason);
        QCOMPARE(QApplication::focusWidget(), widget);
    }

    void run(const QString& step)
    {
        if (step == u"tick") {
            test::Click(*window_, window_->control(u"CheckBox1"), QPoint(6, 8));
        } else if (step.startsWith(u"enter@")) {
            focus(step.mid(6));
            test::Press(*window_, Qt::Key_Return);
        } else if (step.startsWith(u"click@")) {
            test::Click(*window_, window_->control(step.mid(6)));
        } else if (step.contains(u'#')) {
            auto* combo = qobject_cast<QComboBox*>(window_->control(step.section(u'#', 0, 0)));
            const int target = step.section(u'#', 1).toInt();
            focus(combo->objectName());
            test::Press(*window_, Qt::Key_Down, Qt::AltModifier);
            QTRY_VERIFY(combo->view()->isVisible());
            for (int i = combo->currentIndex(); i < target; ++i)
                test::Press(*window_, Qt::Key_Down);
            for (int i = combo->currentIndex(); i > target; --i)
                test::Press(*window_, Qt::Key_Up);
            test::Press(*window_, Qt::Key_Return);
            QTRY_VERIFY(!combo->view()->isVisible());
            QCOMPARE(combo->currentIndex(), target);
        } else if (step.contains(u':')) {
            focus(step.section(u':', 0, 0));
            for (const QChar c : step.section(u':', 1)) {
                if (c == u'\b')
                    test::Press(*window_, Qt::Key_Backspace);
                else
                    QTest::keyClick(window_->windowHandle(), c.toLatin1());
            }
        } else {
            const QString name = step.section(u'=', 0, 0);
            const QString text = step.section(u'=', 1);
            focus(name); // selects the whole text, which typing replaces
            if (text.isEmpty())
                test::Press(*window_, Qt::Key_Backspace);
            else
                test::Type(*window_, text);
            QCOMPARE(qobject_cast<QLineEdit*>(window_->control(name))->text(), text);
        }
    }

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
        return colour.name();
    }

    Screen snapshot() const
    {
        Screen screen;
        for (const QString& name : Edits)
            screen[name] = qobject_cast<QLineEdit*>(window_->control(name))->text();
        for (const QString& name : Figures)
            screen[name] = qobject_cast<QLabel*>(window_->control(name))->text();
        for (int i = 1; i <= 5; ++i) {
            auto* combo = qobject_cast<QComboBox*>(window_->control(QStringLiteral("ComboBox%1").arg(i)));
            screen[combo->objectName()] = QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
        }
        QWidget* risk = window_->control(u"LabeledEdit5");
        screen["riskColour"] = colourName(risk->palette().color(QPalette::Active, QPalette::Text));
        screen["riskBold"] = risk->font().bold() ? QStringLiteral("1") : QStringLiteral("0");
        screen["status"] = colourName(window_->statusBar()->textColour());
        screen["Panel0"] = window_->statusBar()->panel(0)->text();
        screen["Panel1"] = window_->statusBar()->panel(1)->text();
        screen["check"] = qobject_cast<QCheckBox*>(window_->control(u"CheckBox1"))->isChecked() ? "1" : "0";
        screen["radio"] = QString::number(window_->face().experimentalValuesIndex());
        QWidget* focus = QApplication::focusWidget();
        screen["focus"] = focus != nullptr ? focus->objectName() : QString();
        return screen;
    }

    std::unique_ptr<MainWindow> window_;
    test::ModalWatchdog watchdog_;
};

LIGHTNING_WINDOW_TEST_MAIN(ComputeRisksWindowTest)
#include "ComputeRisksWindowTest.moc"
