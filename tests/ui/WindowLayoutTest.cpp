// The window as it opens: every control's state, place, font and name, the
// label rule, nothing cut or overlapping, and how it resizes.

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "numtext/RegionalMarks.h"
#include "ui/LabeledEdit.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"
#include "ui/WindowMenus.h"
#include "WindowTestSupport.h"

using namespace lightning;

namespace {

// What a person sees of a control, as one text: an edit's or label's text,
// a list's "index:text", a check box's state, a radio group's chosen item.
QString Shown(QWidget* widget)
{
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    // Index and text are joined so that a right text with a wrong index still fails, for example
    // "-1:Plans" against "0:Plans".
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    if (auto* group = qobject_cast<RadioGroup*>(widget))
        return QStringLiteral("item %1").arg(group->itemIndex());
    // A widget of another kind, or a null pointer, ends here with an empty text.
    return {};
}

// Where a control draws, in its parent: a radio item draws its indicator and
// caption inside a taller box, everything else fills its rectangle.
QRect Drawn(QWidget* widget)
{
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (radio == nullptr)
        return widget->geometry();
    // The option is filled by hand because QRadioButton::initStyleOption() is protected.
    // initFrom() copies state, font metrics and rectangle but not the caption, which is set
    // separately.
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    // The contents rectangle is all the space the caption may use; this narrows it to the letters
    // themselves, placed as the style aligns them.
    const QRect text = radio->fontMetrics().boundingRect(contents, Qt::AlignLeft | Qt::AlignVCenter, radio->text());
    // The style's rectangles start at the radio button's own corner. Adding its position gives
    // coordinates in the parent, the same as geometry() returns for the others.
    return indicator.united(text).translated(radio->pos());
}

// A control's rectangle in the client area's coordinates.
QRect InClient(MainWindow& window, QWidget* widget)
{
    // The widget must lie somewhere below the client area, since mapTo() needs an ancestor. Radio
    // item 0 stands at (8, 14) in its group, and with the group at (304, 8) the result is (312,
    // 22).
    return QRect(widget->mapTo(window.clientArea(), QPoint(0, 0)), widget->size());
}

} // namespace

// Measures the window as it opens and compares it with tables of expected texts, names and
// rectangles. init() sets the marks and shows a new window for every test and data row, so a test
// may move, hide or resize parts without affecting the next. Tables name a control by test::Part,
// and test::Find turns that into the widget. Shown(), Drawn() and InClient() then reduce the
// widget to a text or a rectangle that can be compared. The later tests resize the window and
// check what moves, what stretches and what stays.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The start texts that depend on the decimal mark read "0,0" under ",".
        SetRegionalMarks({.decimal = ",", .group = "."});
        // The commands are left empty because no test here presses a button.
        window_ = std::make_unique<MainWindow>(WindowCommands{});
        QVERIFY(test::ShowActive(*window_));
    }
    void cleanup() { window_.reset(); }

    void window_has_its_caption_place_size_and_hint()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Zuzizodir Ive Veva Zavedozedi"));
        // The client area keeps its size; the menu bar sits above it and
        // the window grows by the bar's height.
        const QMenuBar* bar = window_->menus().menuBar();
        QVERIFY(bar->isVisible());
        QVERIFY(bar->height() > 0);
        // The bar's height depends on font and style, so the expected values are built from it and
        // not written as fixed numbers.
        QCOMPARE(bar->geometry(), QRect(0, 0, 527, bar->height()));
        QCOMPARE(window_->scrollArea()->geometry(), QRect(0, bar->height(), 527, 279));
        // A viewport as large as the scroll area means that neither a frame nor a scroll bar takes
        // space from the content.
        QCOMPARE(window_->scrollArea()->viewport()->size(), QSize(527, 279));
        QCOMPARE(window_->size(), QSize(527, 279 + bar->height()));
        QCOMPARE(window_->pos(), QPoint(192, 124));
        QCOMPARE(window_->hints().hintFor(window_.get()), QStringLiteral("73 de QX0ZZT"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), test::App().title());
    }

    void every_control_starts_in_its_state_data()
    {
        QTest::addColumn<test::Part>("part");
        QTest::addColumn<QString>("shown");
        using test::EditLabelOf;
        // Output edits start empty, while the figures after "1 /" start at "1". In a list's row
        // the number before the colon is the chosen index, so not all lists start at 0.
        const std::pair<test::Part, const char*> rows[] = {
            {Field::ThunderDays, "0"}, {Field::Density, "0,0"}, {Field::ThundersPerYear, "0"},
            {Field::AreaSize, "0,0"}, {Field::Length, "0"}, {Field::Width, "0"}, {Field::Height, "0"},
            {Field::Ae, ""}, {Field::Ac, ""}, {Field::N, ""}, {Field::Risk, ""}, {Field::InverseStrikes, "1"},
            {Field::InverseRisk, "1"}, {Field::ScaledInverseStrikes, "1"}, {Field::LengthUnit, "m"},
            {Field::WidthUnit, "m"}, {Field::HeightUnit, "m"}, {Field::AeUnit, "m²"}, {Field::AcUnit, "Km²"},
            {Field::InverseStrikesCaption, "Prob 1 /"}, {Field::Or, "OR"}, {Field::InverseRiskCaption, " 1 /"},
            {Field::ScaledInverseStrikesCaption, "Prob using LDS "}, {Field::ScaledInverseStrikesOneOver, "1 /"},
            {Field::UseMeasurements, "not ticked"}, {Field::ExperimentalValues, "item 0"},
            {Field::OccupancyList, "1:Neighbour with same size + antenna"},
            {Field::ConstructionList, "0:Still, non metal roof"},
            {Field::ContentsList, "2:Station of Electricity, Factory, Radio Station"},
            {Field::LocationList, "0:Height <= great neighborhood"}, {Field::TopographyList, "0:Plans"},
            {test::PanelOf(0), ""}, {test::PanelOf(1), ""}, {EditLabelOf(Field::ThunderDays), "Thunder Days"},
            {EditLabelOf(Field::Density), "Lightning Density"},
            {EditLabelOf(Field::ThundersPerYear), "Thunders/Year"},
            {EditLabelOf(Field::AreaSize), "Size of your area"}, {EditLabelOf(Field::Length), "Length"},
            {EditLabelOf(Field::Width), "Width"}, {EditLabelOf(Field::Height), "Height"},
            {EditLabelOf(Field::Ae), "Ae"}, {EditLabelOf(Field::Ac), "Ac"}, {EditLabelOf(Field::N), "N"},
            {EditLabelOf(Field::Risk), "Risk"},
        };
        // The design name becomes the row's name, so a failure names the control. fromUtf8() is
        // needed for texts such as "m²".
        for (const auto& [part, shown] : rows)
            QTest::newRow(test::DesignName(part).constData()) << part << QString::fromUtf8(shown);
    }
    void every_control_starts_in_its_state()
    {
        QFETCH(test::Part, part);
        QFETCH(QString, shown);
        QWidget* widget = test::Find(*window_, part);
        // Shown() turns a null pointer into an empty text, so without this check the rows that
        // expect "", such as Ae, would pass with the control absent.
        QVERIFY(widget != nullptr);
        QCOMPARE(Shown(widget), shown);
    }

    // The design names stay as they are: the accessibility tree and the
    // tests that drive the program from outside find the controls by them.
    void every_control_keeps_its_design_name_data()
    {
        QTest::addColumn<test::Part>("part");
        QTest::addColumn<QString>("name");
        using test::EditLabelOf;
        using test::ItemOf;
        // The numbers do not follow the order on screen: Height is LabeledEdit7 and Width
        // LabeledEdit8. Parts of a control carry its name plus a suffix, as in
        // "RadioGroup1.Item0".
        const std::pair<test::Part, const char*> rows[] = {
            {Field::LengthUnit, "Label1"},
            {Field::WidthUnit, "Label2"},
            {Field::HeightUnit, "Label3"},
            {Field::AeUnit, "Label4"},
            {Field::AcUnit, "Label5"},
            {Field::InverseStrikes, "Label6"},
            {Field::InverseStrikesCaption, "Label7"},
            {Field::Or, "Label8"},
            {Field::InverseRiskCaption, "Label9"},
            {Field::InverseRisk, "Label10"},
            {Field::ScaledInverseStrikesCaption, "Label11"},
            {Field::ScaledInverseStrikesOneOver, "Label12"},
            {Field::ScaledInverseStrikes, "Label13"},
            {Field::ThunderDays, "LabeledEdit1"},
            {Field::ThundersPerYear, "LabeledEdit2"},
            {Field::Ae, "LabeledEdit3"},
            {Field::N, "LabeledEdit4"},
            {Field::Risk, "LabeledEdit5"},
            {Field::Length, "LabeledEdit6"},
            {Field::Height, "LabeledEdit7"},
            {Field::Width, "LabeledEdit8"},
            {Field::Density, "LabeledEdit9"},
            {Field::Ac, "LabeledEdit10"},
            {Field::AreaSize, "LabeledEdit11"},
            {Field::OccupancyList, "ComboBox1"},
            {Field::ConstructionList, "ComboBox2"},
            {Field::ContentsList, "ComboBox3"},
            {Field::LocationList, "ComboBox4"},
            {Field::TopographyList, "ComboBox5"},
            {Field::Measurements, "GroupBox1"},
            {Field::UseMeasurements, "CheckBox1"},
            {Field::ExperimentalValues, "RadioGroup1"},
            {ItemOf(Field::ExperimentalValues, 0), "RadioGroup1.Item0"},
            {ItemOf(Field::ExperimentalValues, 1), "RadioGroup1.Item1"},
            {Field::ComputeButton, "BitBtn1"},
            {Field::ResetButton, "Button1"},
            {Field::StatusBar, "StatusBar1"},
            {test::PanelOf(0), "StatusBar1.Panel0"},
            {test::PanelOf(1), "StatusBar1.Panel1"},
            {EditLabelOf(Field::ThunderDays), "LabeledEdit1.EditLabel"},
            {EditLabelOf(Field::ThundersPerYear), "LabeledEdit2.EditLabel"},
            {EditLabelOf(Field::Ae), "LabeledEdit3.EditLabel"},
            {EditLabelOf(Field::N), "LabeledEdit4.EditLabel"},
            {EditLabelOf(Field::Risk), "LabeledEdit5.EditLabel"},
            {EditLabelOf(Field::Length), "LabeledEdit6.EditLabel"},
            {EditLabelOf(Field::Height), "LabeledEdit7.EditLabel"},
            {EditLabelOf(Field::Width), "LabeledEdit8.EditLabel"},
            {EditLabelOf(Field::Density), "LabeledEdit9.EditLabel"},
            {EditLabelOf(Field::Ac), "LabeledEdit10.EditLabel"},
            {EditLabelOf(Field::AreaSize), "LabeledEdit11.EditLabel"},
        };
        for (const auto& [part, name] : rows)
            QTest::newRow(name) << part << QString::fromLatin1(name);
    }
    void every_control_keeps_its_design_name()
    {
        QFETCH(test::Part, part);
        QFETCH(QString, name);
        QWidget* widget = test::Find(*window_, part);
        QVERIFY(widget != nullptr);
        QCOMPARE(widget->objectName(), name);
        // Looking the name up must lead back to the same widget. If a second widget shared the
        // name, findChild() could return that one instead.
        QCOMPARE(window_->findChild<QWidget*>(name), widget);
    }

    void captions_of_boxes_and_buttons()
    {
        QCOMPARE(qobject_cast<QGroupBox*>(window_->control(Field::Measurements))->title(),
                 QStringLiteral("Direct Measurements"));
        // The radio group is a QGroupBox too, so its title is read in the same way as that of the
        // measurements box.
        QCOMPARE(qobject_cast<QGroupBox*>(window_->control(Field::ExperimentalValues))->title(),
                 QStringLiteral("Experimental Values"));
        QCOMPARE(qobject_cast<QCheckBox*>(window_->control(Field::UseMeasurements))->text(),
                 QStringLiteral("Use this"));
        QCOMPARE(qobject_cast<QPushButton*>(window_->control(Field::ComputeButton))->text(),
                 QStringLiteral("Compute Risks"));
        QCOMPARE(qobject_cast<QPushButton*>(window_->control(Field::ResetButton))->text(),
                 QStringLiteral("Reset Values"));
        auto* radio = qobject_cast<RadioGroup*>(window_->control(Field::ExperimentalValues));
        QCOMPARE(radio->count(), 2);
        QCOMPARE(radio->item(0)->text(), QStringLiteral("Use Building measurements"));
        QCOMPARE(radio->item(1)->text(), QStringLiteral("Use Abstract Values ( Physics )"));
        // The default button is the one that Enter runs while no other button has the focus, so
        // exactly one of the two may have this set.
        QVERIFY(qobject_cast<QPushButton*>(window_->control(Field::ComputeButton))->isDefault());
        QVERIFY(!qobject_cast<QPushButton*>(window_->control(Field::ResetButton))->isDefault());
    }

    void lists_hold_their_items_in_order()
    {
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::TopographyList));
        QCOMPARE(combo->count(), 4);
        // This item has two blanks before "<". The comparison is exact, so tidying the text would
        // fail here.
        QCOMPARE(combo->itemText(2), QStringLiteral("300m > Mountain  < 900m"));
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(Field::OccupancyList))->count(), 6);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(Field::ConstructionList))->count(), 7);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(Field::ContentsList))->count(), 5);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(Field::LocationList))->count(), 3);
        QVERIFY(combo->isEditable());
        // In an editable combo box Enter would by default add the typed text as a new item;
        // NoInsert prevents that.
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        // Qt's own completer is off, so the completion that WindowKeysTest checks, "H" to "Hills",
        // works without it.
        QVERIFY(combo->completer() == nullptr);
    }

    void focus_starts_in_thunder_days_with_its_text_selected()
    {
        auto* edit = qobject_cast<QLineEdit*>(window_->control(Field::ThunderDays));
        // Focus is given through the event loop after the window is shown, so it may not be there
        // at once.
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("0"));
    }

    void controls_stand_at_their_places_data()
    {
        QTest::addColumn<test::Part>("part");
        QTest::addColumn<QRect>("place");
        // All places are in client area coordinates, even for controls inside a group.
        // ThundersPerYear at (32, 84) stands at (8, 34) in its group, whose corner is (24, 50).
        // The two radio items touch: item 0 starts at 22 and is 23 high, and item 1 starts at 45.
        const std::pair<test::Part, QRect> rows[] = {
            {Field::ThunderDays, {24, 24, 89, 21}}, {Field::Ae, {160, 155, 73, 21}}, {Field::N, {160, 219, 97, 21}},
            {Field::Risk, {304, 218, 87, 21}}, {Field::Length, {64, 155, 41, 21}}, {Field::Width, {64, 187, 41, 21}},
            {Field::Height, {64, 219, 41, 21}}, {Field::StatusBar, {0, 260, 527, 19}},
            {Field::ComputeButton, {48, 119, 89, 25}}, {Field::Density, {192, 24, 97, 21}},
            {Field::Ac, {160, 187, 73, 21}}, {Field::OccupancyList, {304, 82, 201, 21}},
            {Field::ConstructionList, {304, 108, 201, 21}}, {Field::ContentsList, {304, 135, 201, 21}},
            {Field::LocationList, {304, 163, 201, 21}}, {Field::TopographyList, {304, 191, 201, 21}},
            {Field::Measurements, {24, 50, 265, 63}}, {Field::ThundersPerYear, {32, 84, 73, 21}},
            {Field::AreaSize, {120, 84, 97, 21}}, {Field::UseMeasurements, {220, 85, 65, 17}},
            {Field::ResetButton, {176, 121, 83, 25}}, {Field::ExperimentalValues, {304, 8, 201, 65}},
            {test::ItemOf(Field::ExperimentalValues, 0), {312, 22, 191, 23}},
            {test::ItemOf(Field::ExperimentalValues, 1), {312, 45, 191, 23}},
        };
        for (const auto& [part, place] : rows)
            QTest::newRow(test::DesignName(part).constData()) << part << place;
    }
    void controls_stand_at_their_places()
    {
        QFETCH(test::Part, part);
        QFETCH(QRect, place);
        QCOMPARE(InClient(*window_, test::Find(*window_, part)), place);
    }

    void labels_start_at_their_places_data()
    {
        QTest::addColumn<test::Part>("part");
        QTest::addColumn<QPoint>("topLeft");
        // For labels just the corner is fixed. Their width follows from the text and the font, so
        // a full rectangle would depend on the font found.
        const std::pair<test::Part, QPoint> rows[] = {
            {Field::LengthUnit, {112, 158}}, {Field::WidthUnit, {112, 192}}, {Field::HeightUnit, {112, 224}},
            {Field::AeUnit, {240, 158}}, {Field::AcUnit, {240, 190}}, {Field::InverseStrikesCaption, {160, 243}},
            {Field::InverseStrikes, {213, 243}}, {Field::Or, {144, 26}}, {Field::InverseRiskCaption, {400, 221}},
            {Field::InverseRisk, {427, 221}}, {Field::ScaledInverseStrikesCaption, {304, 243}},
            {Field::ScaledInverseStrikesOneOver, {404, 243}}, {Field::ScaledInverseStrikes, {427, 243}},
        };
        for (const auto& [part, topLeft] : rows)
            QTest::newRow(test::DesignName(part).constData()) << part << topLeft;
    }
    void labels_start_at_their_places()
    {
        QFETCH(test::Part, part);
        QFETCH(QPoint, topLeft);
        QCOMPARE(InClient(*window_, test::Find(*window_, part)).topLeft(), topLeft);
    }

    // The rule with the label sizes of the original face gives the original
    // label places.
    void label_rule_places_labels_data()
    {
        QTest::addColumn<QRect>("edit");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("place");
        // The position goes through the table as an int and is turned back into a LabelPosition in
        // the test.
        const int above = static_cast<int>(LabelPosition::Above);
        const int left = static_cast<int>(LabelPosition::Left);
        // Above, the label starts at the edit's left side and ends 3 above its top: y = 24 - 3 -
        // 13 = 8.
        QTest::newRow("Thunder Days above") << QRect(24, 24, 89, 21) << QSize(67, 13) << above << QPoint(24, 8);
        QTest::newRow("Lightning Density above") << QRect(192, 24, 97, 21) << QSize(81, 13) << above << QPoint(192, 8);
        // The edit's place is given inside its group here, so the label's place is too: y = 34 - 3
        // - 13 = 18.
        QTest::newRow("Thunders/Year above, in the group") << QRect(8, 34, 73, 21) << QSize(72, 13) << above << QPoint(8, 18);
        // On the left, the label ends 3 before the edit and is centred on its height: x = 64 - 3 -
        // 33 = 28 and y = 155 + (21 - 13) / 2 = 159.
        QTest::newRow("Length left") << QRect(64, 155, 41, 21) << QSize(33, 13) << left << QPoint(28, 159);
        QTest::newRow("Width left") << QRect(64, 187, 41, 21) << QSize(28, 13) << left << QPoint(33, 191);
        QTest::newRow("Height left") << QRect(64, 219, 41, 21) << QSize(31, 13) << left << QPoint(30, 223);
        QTest::newRow("N left") << QRect(160, 219, 97, 21) << QSize(8, 13) << left << QPoint(149, 223);
        QTest::newRow("Risk left") << QRect(304, 218, 87, 21) << QSize(21, 13) << left << QPoint(280, 222);
        // Here (10 - 13) / 2 is -1 in C++, which gives y = 50 - 1 = 49; rounding down would give
        // 48. The x is 50 - 3 - 10 = 37.
        QTest::newRow("label taller than the edit rounds towards zero")
            << QRect(50, 50, 40, 10) << QSize(10, 13) << left << QPoint(37, 49);
    }
    void label_rule_places_labels()
    {
        QFETCH(QRect, edit);
        QFETCH(QSize, label);
        QFETCH(int, position);
        QFETCH(QPoint, place);
        QCOMPARE(LabeledEdit::LabelPlace(edit, label, static_cast<LabelPosition>(position), 3), place);
    }

    void edit_labels_follow_their_edits()
    {
        // One edit for each of the two label positions is enough, as both go through the same
        // steps.
        for (const auto& [field, position] :
             {std::pair{Field::ThunderDays, LabelPosition::Above}, std::pair{Field::Length, LabelPosition::Left}}) {
            auto* edit = qobject_cast<LabeledEdit*>(window_->control(field));
            QLabel* label = edit->editLabel();
            // The label's real size is used, not one from the table above, because it depends on
            // the font in use.
            const QPoint expected = LabeledEdit::LabelPlace(edit->geometry(), label->size(), position, 3);
            QCOMPARE(label->pos(), expected);
            // There is no wait after the move, so the label must have followed by the time move()
            // returns. The same holds for hide() and show() below.
            edit->move(edit->pos() + QPoint(5, 7));
            QCOMPARE(label->pos(), expected + QPoint(5, 7));
            edit->hide();
            QVERIFY(!label->isVisible());
            edit->show();
            QVERIFY(label->isVisible());
            // The buddy link is what ties a label to its edit for Qt, beyond merely standing next
            // to it.
            QCOMPARE(label->buddy(), edit);
        }
    }

    void fonts_are_the_window_font_with_bold_where_the_layout_says()
    {
        // QFontInfo tells which font was really found, while window_->font() would just repeat the
        // requested one. Either family is accepted.
        const QFontInfo info(window_->font());
        QVERIFY2(info.family() == u"Liberation Sans" || info.family() == u"DejaVu Sans", qPrintable(info.family()));
        // A size in pixels keeps the texts in proportion to the fixed places of the controls,
        // whatever the screen's resolution.
        QCOMPARE(window_->font().pixelSize(), 11);
        for (const Field field : {Field::InverseStrikes, Field::InverseStrikesCaption, Field::Or,
                                  Field::InverseRiskCaption, Field::InverseRisk, Field::ScaledInverseStrikesCaption,
                                  Field::ScaledInverseStrikesOneOver, Field::ScaledInverseStrikes,
                                  Field::ComputeButton}) {
            QVERIFY2(window_->control(field)->font().bold(), test::DesignName(field).constData());
        }
        // Risk is in this list because its font starts regular; setRiskFontBold() can change it
        // later.
        for (const Field field : {Field::LengthUnit, Field::AcUnit, Field::ResetButton, Field::Risk,
                                  Field::OccupancyList, Field::UseMeasurements}) {
            QWidget* widget = window_->control(field);
            QVERIFY2(!widget->font().bold(), test::DesignName(field).constData());
            QCOMPARE(widget->font().pixelSize(), 11);
        }
    }

    void no_text_is_cut()
    {
        const auto labels = window_->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            // Labels that are windows of their own are not part of the layout. Status panels have
            // widths set by the bar and not by their text, so they are left out as well.
            if (label->isWindow() || label->text().isEmpty() || window_->statusBar()->isAncestorOf(label))
                continue;
            const QSize text = label->fontMetrics().size(0, label->text());
            QVERIFY2(label->width() >= text.width() && label->height() >= text.height(),
                     qPrintable(label->objectName()));
        }
        const auto buttons = window_->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            // The width must hold the caption with everything the style draws around it. For the
            // height one line of text is enough, since the check box is just 17 high.
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            QVERIFY2(button->height() >= button->fontMetrics().height(), qPrintable(button->objectName()));
        }
        const auto edits = window_->findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits) {
            // A line of text needs 4 pixels to spare: an edit 21 high passes with a font up to 17
            // high. The search includes the line edits inside the lists.
            QVERIFY2(edit->height() >= edit->fontMetrics().height() + 4, qPrintable(edit->objectName()));
        }
    }

    void nothing_overlaps()
    {
        // geometry() is relative to the parent, so rectangles can be compared only among children
        // of one parent. Hence one pass for the client area and one for each group.
        const QList<QWidget*> parents = {window_->clientArea(), window_->control(Field::Measurements),
                                         window_->control(Field::ExperimentalValues)};
        for (QWidget* parent : parents) {
            QList<QWidget*> children;
            for (QObject* child : parent->children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                // children() also returns objects that are not widgets, for which the cast gives
                // null. Hidden widgets and separate windows cover nothing here.
                if (widget != nullptr && widget->isVisible() && !widget->isWindow())
                    children.append(widget);
            }
            for (qsizetype i = 0; i < children.size(); ++i) {
                // Starting at i + 1 takes each pair once and never compares a widget with itself.
                for (qsizetype j = i + 1; j < children.size(); ++j) {
                    const QString pair = children[i]->objectName() + QStringLiteral(" / ") + children[j]->objectName();
                    // Touching is allowed, because intersects() needs a shared pixel. Radio item 0
                    // covers rows 22 to 44 and item 1 starts at 45.
                    QVERIFY2(!children[i]->geometry().intersects(children[j]->geometry()), qPrintable(pair));
                }
            }
        }
        // A group's title stays clear of the controls inside it.
        for (const Field field : {Field::Measurements, Field::ExperimentalValues}) {
            auto* group = qobject_cast<QGroupBox*>(window_->control(field));
            // QGroupBox::initStyleOption() is protected, so the option is put together here. The
            // style needs the title and the parts to draw in order to say where the title goes.
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            for (QObject* child : group->children()) {
                if (auto* widget = qobject_cast<QWidget*>(child)) {
                    // Drawn() is used in place of geometry() because a radio item's box begins at
                    // y = 14 in its group, higher than anything the item paints.
                    QVERIFY2(!title.intersects(Drawn(widget)), qPrintable(widget->objectName()));
                }
            }
        }
    }

    void screen_readers_find_each_control_by_what_a_person_sees_data()
    {
        QTest::addColumn<test::Part>("part");
        QTest::addColumn<QString>("accessibleName");
        // A figure alone would be read out as just "1", so its name includes the captions before
        // it. For ScaledInverseStrikes "Prob using LDS ", "1 /" and "1" become "Prob using LDS 1 /
        // 1", with single blanks. InverseRisk loses the blank at the start of its caption.
        const std::pair<test::Part, const char*> rows[] = {
            {Field::ThunderDays, "Thunder Days"},
            {Field::Density, "Lightning Density"},
            {Field::ThundersPerYear, "Thunders/Year"},
            {Field::Risk, "Risk"},
            {Field::OccupancyList, "Tipo de Ocupação"},
            {Field::ConstructionList, "Material de construção"},
            {Field::ContentsList, "Conteúdo da Estrutura"},
            {Field::LocationList, "Localização"},
            {Field::TopographyList, "Topografia"},
            {Field::UseMeasurements, "Use this"},
            {Field::ComputeButton, "Compute Risks"},
            {Field::ResetButton, "Reset Values"},
            {Field::Measurements, "Direct Measurements"},
            {Field::ExperimentalValues, "Experimental Values"},
            {Field::InverseStrikes, "Prob 1 / 1"},
            {Field::InverseRisk, "1 / 1"},
            {Field::ScaledInverseStrikes, "Prob using LDS 1 / 1"},
        };
        // Some of the lists' names have letters outside ASCII, so they must be read as UTF-8.
        for (const auto& [part, accessible] : rows)
            QTest::newRow(test::DesignName(part).constData()) << part << QString::fromUtf8(accessible);
    }
    void screen_readers_find_each_control_by_what_a_person_sees()
    {
        QFETCH(test::Part, part);
        QFETCH(QString, accessibleName);
        QCOMPARE(test::Find(*window_, part)->accessibleName(), accessibleName);
    }

    void status_panels_are_labels_of_their_own()
    {
        StatusBar* bar = window_->statusBar();
        QCOMPARE(bar->panel(0)->geometry().left(), 0);
        QCOMPARE(bar->panel(0)->width(), 300);
        QCOMPARE(bar->panel(1)->geometry().left(), 300);
        // QRect::right() is the last column inside, hence the - 1. Panel 1 takes what panel 0
        // leaves: 527 - 300 = 227 at the opening size.
        QCOMPARE(bar->panel(1)->geometry().right(), bar->width() - 1);
        QCOMPARE(bar->panel(0)->frameShadow(), QFrame::Sunken);
        QCOMPARE(bar->panel(1)->frameShadow(), QFrame::Sunken);
        QVERIFY(bar->sizeGrip()->isVisible());
        // The grip must sit in the very corner of the bar, and so of the window, where a person
        // expects to drag it.
        QCOMPARE(bar->sizeGrip()->geometry().bottomRight(), QPoint(bar->width() - 1, bar->height() - 1));
        // The bar stays out of the tab order and takes no focus from an edit when it is clicked.
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    void narrow_window_scrolls_with_the_status_bar()
    {
        window_->resize(400, 279);
        QTRY_VERIFY(window_->scrollArea()->horizontalScrollBar()->isVisible());
        // The content stops shrinking at 505, the right end of the lists: 304 + 201. The status
        // bar keeps the content's width, not the window's 400.
        QCOMPARE(window_->statusBar()->width(), 505);
        // The bar ends at the bottom of the content and not of the visible part, so it scrolls
        // with the controls.
        QCOMPARE(window_->statusBar()->y() + window_->statusBar()->height(), window_->clientArea()->height());
        QCOMPARE(window_->clientArea()->size(), QSize(505, 275));
        QCOMPARE(window_->control(Field::OccupancyList)->geometry(), QRect(304, 82, 201, 21));
        window_->scrollArea()->horizontalScrollBar()->setValue(window_->scrollArea()->horizontalScrollBar()->maximum());
        // Scrolled to the right end, the combo boxes end at the window's edge.
        const QRect combo =
            QRect(window_->control(Field::OccupancyList)->mapTo(window_.get(), QPoint(0, 0)), QSize(201, 21));
        // right() is the last column inside, so + 1 gives the edge. The viewport's width is used
        // because a vertical scroll bar would take part of the window's.
        QCOMPARE(combo.right() + 1, window_->scrollArea()->viewport()->width());
    }

    void larger_window_keeps_controls_and_stretches_the_status_bar_data()
    {
        QTest::addColumn<bool>("maximise");
        QTest::newRow("resized to 900 x 600") << false;
        QTest::newRow("maximised") << true;
    }
    void larger_window_keeps_controls_and_stretches_the_status_bar()
    {
        QFETCH(bool, maximise);
        if (maximise)
            window_->showMaximized();
        else
            window_->resize(900, 600);
        // Without a window manager a maximised window may keep its size;
        // what must hold is the same either way.
        QTest::qWait(50);
        // The expected values are taken from the size the window really got, so one set of checks
        // serves both rows.
        const QSize client = window_->scrollArea()->viewport()->size();
        QVERIFY(!window_->scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(!window_->scrollArea()->verticalScrollBar()->isVisible());
        // The bar keeps its height of 19, follows the bottom edge and spans the full width. The
        // controls checked below stay where they were.
        QCOMPARE(window_->statusBar()->geometry(), QRect(0, client.height() - 19, client.width(), 19));
        QCOMPARE(window_->statusBar()->panel(1)->geometry().right(), client.width() - 1);
        QCOMPARE(InClient(*window_, window_->control(Field::ExperimentalValues)), QRect(304, 8, 201, 65));
        QCOMPARE(InClient(*window_, window_->control(Field::ThunderDays)), QRect(24, 24, 89, 21));
    }

    void growing_figures_widen_the_content()
    {
        // The window is made narrow first, so that the content's minimum decides its width and not
        // the room available.
        window_->resize(400, 279);
        window_->face().setText(TextField::InverseRisk, "123,456,789,012,345,678");
        auto* label = window_->control(Field::InverseRisk);
        // The label grows to the right from a fixed left side, so the "1 /" before it stays in
        // place.
        QCOMPARE(label->x(), 427);
        // More than 100 wide from x = 427 means that the label ends beyond 527, past the 505 that
        // the lists need. From here on it is the label that sets the minimum.
        QVERIFY(label->width() > 100);
        // right() + 1 is the first column after the label, so the content is exactly wide enough
        // to scroll to its last digit.
        QCOMPARE(window_->clientArea()->minimumWidth(), label->geometry().right() + 1);
        QCOMPARE(window_->statusBar()->width(), window_->clientArea()->width());
    }

    void tab_chain_follows_the_tab_orders()
    {
        // The radio group stands here as one entry; which of its items takes the focus is decided
        // in the window and tested in WindowKeysTest.
        const std::vector<Field> expected = {
            Field::ThunderDays,      Field::Length,       Field::Width,        Field::Height,
            Field::OccupancyList,    Field::ConstructionList, Field::ContentsList, Field::LocationList,
            Field::TopographyList,   Field::ComputeButton, Field::Ae,          Field::N,
            Field::Risk,             Field::Density,      Field::Ac,           Field::ThundersPerYear,
            Field::AreaSize,         Field::UseMeasurements, Field::ResetButton, Field::ExperimentalValues,
        };
        // The chain is computed from what MainWindowControls() returns and not read from the
        // window, so this checks the order itself, without any key presses.
        QVERIFY(TabChain(MainWindowControls()) == expected);
    }

private:
    // Built in init() and released in cleanup(), so it is set in every test but empty while a
    // _data function runs.
    std::unique_ptr<MainWindow> window_;
};

LIGHTNING_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
