// The window as it opens: every control's state, place, font and name, the
// label rule, nothing cut or overlapping, and how it resizes.

#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>

#include "numtext/RegionalMarks.h"
#include "ui/LabeledEdit.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"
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
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return QStringLiteral("%1:%2").arg(combo->currentIndex()).arg(combo->currentText());
    if (auto* box = qobject_cast<QCheckBox*>(widget))
        return box->isChecked() ? QStringLiteral("ticked") : QStringLiteral("not ticked");
    if (auto* group = qobject_cast<RadioGroup*>(widget))
        return QStringLiteral("item %1").arg(group->itemIndex());
    return {};
}

// Where a control draws, in its parent: a radio item draws its indicator and
// caption inside a taller box, everything else fills its rectangle.
QRect Drawn(QWidget* widget)
{
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (radio == nullptr)
        return widget->geometry();
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
    const QRect contents = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    const QRect text = radio->fontMetrics().boundingRect(contents, Qt::AlignLeft | Qt::AlignVCenter, radio->text());
    return indicator.united(text).translated(radio->pos());
}

// A control's rectangle in the client area's coordinates.
QRect InClient(MainWindow& window, QWidget* widget)
{
    return QRect(widget->mapTo(window.clientArea(), QPoint(0, 0)), widget->size());
}

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The start texts that depend on the decimal mark read "0,0" under ",".
        SetRegionalMarks({.decimal = ",", .group = "."});
        window_ = std::make_unique<MainWindow>(WindowCommands{});
        QVERIFY(test::ShowActive(*window_));
    }
    void cleanup() { window_.reset(); }

    void window_has_its_caption_place_size_and_hint()
    {
        QCOMPARE(window_->windowTitle(), QStringLiteral("Zuzizodir Ive Veva Zavedozedi"));
        QCOMPARE(window_->size(), QSize(527, 279));
        QCOMPARE(window_->pos(), QPoint(192, 124));
        QCOMPARE(window_->hints().hintFor(window_.get()), QStringLiteral("73 de QX0ZZT"));
        QCOMPARE(QGuiApplication::applicationDisplayName(), test::App().title());
    }

    void every_control_starts_in_its_state_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        const std::pair<const char*, const char*> rows[] = {
            {"LabeledEdit1", "0"},        {"LabeledEdit9", "0,0"},   {"LabeledEdit2", "0"},
            {"LabeledEdit11", "0,0"},     {"LabeledEdit6", "0"},     {"LabeledEdit8", "0"},
            {"LabeledEdit7", "0"},        {"LabeledEdit3", ""},      {"LabeledEdit10", ""},
            {"LabeledEdit4", ""},         {"LabeledEdit5", ""},      {"Label6", "1"},
            {"Label10", "1"},             {"Label13", "1"},          {"Label1", "m"},
            {"Label2", "m"},              {"Label3", "m"},           {"Label4", "m²"},
            {"Label5", "Km²"},            {"Label7", "Prob 1 /"},    {"Label8", "OR"},
            {"Label9", " 1 /"},           {"Label11", "Prob using LDS "},
            {"Label12", "1 /"},           {"CheckBox1", "not ticked"},
            {"RadioGroup1", "item 0"},
            {"ComboBox1", "1:Neighbour with same size + antenna"},
            {"ComboBox2", "0:Still, non metal roof"},
            {"ComboBox3", "2:Station of Electricity, Factory, Radio Station"},
            {"ComboBox4", "0:Height <= great neighborhood"},
            {"ComboBox5", "0:Plans"},
            {"StatusBar1.Panel0", ""},    {"StatusBar1.Panel1", ""},
            {"LabeledEdit1.EditLabel", "Thunder Days"},
            {"LabeledEdit9.EditLabel", "Lightning Density"},
            {"LabeledEdit2.EditLabel", "Thunders/Year"},
            {"LabeledEdit11.EditLabel", "Size of your area"},
            {"LabeledEdit6.EditLabel", "Length"},
            {"LabeledEdit8.EditLabel", "Width"},
            {"LabeledEdit7.EditLabel", "Height"},
            {"LabeledEdit3.EditLabel", "Ae"},
            {"LabeledEdit10.EditLabel", "Ac"},
            {"LabeledEdit4.EditLabel", "N"},
            {"LabeledEdit5.EditLabel", "Risk"},
        };
        for (const auto& [name, shown] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(shown);
    }
    void every_control_starts_in_its_state()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QWidget* widget = window_->control(name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        QCOMPARE(Shown(widget), shown);
    }

    void captions_of_boxes_and_buttons()
    {
        QCOMPARE(qobject_cast<QGroupBox*>(window_->control(u"GroupBox1"))->title(),
                 QStringLiteral("Direct Measurements"));
        QCOMPARE(qobject_cast<QGroupBox*>(window_->control(u"RadioGroup1"))->title(),
                 QStringLiteral("Experimental Values"));
        QCOMPARE(qobject_cast<QCheckBox*>(window_->control(u"CheckBox1"))->text(), QStringLiteral("Use this"));
        QCOMPARE(qobject_cast<QPushButton*>(window_->control(u"BitBtn1"))->text(), QStringLiteral("Compute Risks"));
        QCOMPARE(qobject_cast<QPushButton*>(window_->control(u"Button1"))->text(), QStringLiteral("Reset Values"));
        auto* radio = qobject_cast<RadioGroup*>(window_->control(u"RadioGroup1"));
        QCOMPARE(radio->count(), 2);
        QCOMPARE(radio->item(0)->text(), QStringLiteral("Use Building measurements"));
        QCOMPARE(radio->item(1)->text(), QStringLiteral("Use Abstract Values ( Physics )"));
        QVERIFY(qobject_cast<QPushButton*>(window_->control(u"BitBtn1"))->isDefault());
        QVERIFY(!qobject_cast<QPushButton*>(window_->control(u"Button1"))->isDefault());
    }

    void lists_hold_their_items_in_order()
    {
        auto* combo = qobject_cast<QComboBox*>(window_->control(u"ComboBox5"));
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->itemText(2), QStringLiteral("300m > Mountain  < 900m"));
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(u"ComboBox1"))->count(), 6);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(u"ComboBox2"))->count(), 7);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(u"ComboBox3"))->count(), 5);
        QCOMPARE(qobject_cast<QComboBox*>(window_->control(u"ComboBox4"))->count(), 3);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        QVERIFY(combo->completer() == nullptr);
    }

    void focus_starts_in_thunder_days_with_its_text_selected()
    {
        auto* edit = qobject_cast<QLineEdit*>(window_->control(u"LabeledEdit1"));
        QTRY_COMPARE(QApplication::focusWidget(), edit);
        QCOMPARE(edit->selectedText(), QStringLiteral("0"));
    }

    void controls_stand_at_their_places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");
        const std::pair<const char*, QRect> rows[] = {
            {"LabeledEdit1", {24, 24, 89, 21}},   {"LabeledEdit3", {160, 155, 73, 21}},
            {"LabeledEdit4", {160, 219, 97, 21}}, {"LabeledEdit5", {304, 218, 87, 21}},
            {"LabeledEdit6", {64, 155, 41, 21}},  {"LabeledEdit8", {64, 187, 41, 21}},
            {"LabeledEdit7", {64, 219, 41, 21}},  {"StatusBar1", {0, 260, 527, 19}},
            {"BitBtn1", {48, 119, 89, 25}},       {"LabeledEdit9", {192, 24, 97, 21}},
            {"LabeledEdit10", {160, 187, 73, 21}}, {"ComboBox1", {304, 82, 201, 21}},
            {"ComboBox2", {304, 108, 201, 21}},   {"ComboBox3", {304, 135, 201, 21}},
            {"ComboBox4", {304, 163, 201, 21}},   {"ComboBox5", {304, 191, 201, 21}},
            {"GroupBox1", {24, 50, 265, 63}},     {"LabeledEdit2", {32, 84, 73, 21}},
            {"LabeledEdit11", {120, 84, 97, 21}}, {"CheckBox1", {220, 85, 65, 17}},
            {"Button1", {176, 121, 83, 25}},      {"RadioGroup1", {304, 8, 201, 65}},
            {"RadioGroup1.Item0", {312, 22, 191, 23}}, {"RadioGroup1.Item1", {312, 45, 191, 23}},
        };
        for (const auto& [name, place] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << place;
    }
    void controls_stand_at_their_places()
    {
        QFETCH(QString, name);
        QFETCH(QRect, place);
        QCOMPARE(InClient(*window_, window_->control(name)), place);
    }

    void labels_start_at_their_places_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QPoint>("topLeft");
        const std::pair<const char*, QPoint> rows[] = {
            {"Label1", {112, 158}}, {"Label2", {112, 192}},  {"Label3", {112, 224}},
            {"Label4", {240, 158}}, {"Label5", {240, 190}},  {"Label7", {160, 243}},
            {"Label6", {213, 243}}, {"Label8", {144, 26}},   {"Label9", {400, 221}},
            {"Label10", {427, 221}}, {"Label11", {304, 243}}, {"Label12", {404, 243}},
            {"Label13", {427, 243}},
        };
        for (const auto& [name, topLeft] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << topLeft;
    }
    void labels_start_at_their_places()
    {
        QFETCH(QString, name);
        QFETCH(QPoint, topLeft);
        QCOMPARE(InClient(*window_, window_->control(name)).topLeft(), topLeft);
    }

    // The rule with the label sizes of the original face gives the original
    // label places.
    void label_rule_places_labels_data()
    {
        QTest::addColumn<QRect>("edit");
        QTest::addColumn<QSize>("label");
        QTest::addColumn<int>("position");
        QTest::addColumn<QPoint>("place");
        const int above = static_cast<int>(LabelPosition::Above);
        const int left = static_cast<int>(LabelPosition::Left);
        QTest::newRow("Thunder Days above") << QRect(24, 24, 89, 21) << QSize(67, 13) << above << QPoint(24, 8);
        QTest::newRow("Lightning Density above") << QRect(192, 24, 97, 21) << QSize(81, 13) << above << QPoint(192, 8);
        QTest::newRow("Thunders/Year above, in the group") << QRect(8, 34, 73, 21) << QSize(72, 13) << above << QPoint(8, 18);
        QTest::newRow("Length left") << QRect(64, 155, 41, 21) << QSize(33, 13) << left << QPoint(28, 159);
        QTest::newRow("Width left") << QRect(64, 187, 41, 21) << QSize(28, 13) << left << QPoint(33, 191);
        QTest::newRow("Height left") << QRect(64, 219, 41, 21) << QSize(31, 13) << left << QPoint(30, 223);
        QTest::newRow("N left") << QRect(160, 219, 97, 21) << QSize(8, 13) << left << QPoint(149, 223);
        QTest::newRow("Risk left") << QRect(304, 218, 87, 21) << QSize(21, 13) << left << QPoint(280, 222);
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
        for (const QString& name : {QStringLiteral("LabeledEdit1"), QStringLiteral("LabeledEdit6")}) {
            auto* edit = qobject_cast<LabeledEdit*>(window_->control(name));
            QLabel* label = edit->editLabel();
            const QPoint expected = LabeledEdit::LabelPlace(edit->geometry(), label->size(),
                                                            name == u"LabeledEdit1" ? LabelPosition::Above
                                                                                    : LabelPosition::Left,
                                                            3);
            QCOMPARE(label->pos(), expected);
            edit->move(edit->pos() + QPoint(5, 7));
            QCOMPARE(label->pos(), expected + QPoint(5, 7));
            edit->hide();
            QVERIFY(!label->isVisible());
            edit->show();
            QVERIFY(label->isVisible());
            QCOMPARE(label->buddy(), edit);
        }
    }

    void fonts_are_the_window_font_with_bold_where_the_layout_says()
    {
        const QFontInfo info(window_->font());
        QVERIFY2(info.family() == u"Liberation Sans" || info.family() == u"DejaVu Sans", qPrintable(info.family()));
        QCOMPARE(window_->font().pixelSize(), 11);
        for (const char* name : {"Label6", "Label7", "Label8", "Label9", "Label10", "Label11", "Label12",
                                 "Label13", "BitBtn1"}) {
            QVERIFY2(window_->control(QString::fromLatin1(name))->font().bold(), name);
        }
        for (const char* name : {"Label1", "Label5", "Button1", "LabeledEdit5", "ComboBox1", "CheckBox1"}) {
            QWidget* widget = window_->control(QString::fromLatin1(name));
            QVERIFY2(!widget->font().bold(), name);
            QCOMPARE(widget->font().pixelSize(), 11);
        }
    }

    void no_text_is_cut()
    {
        const auto labels = window_->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            if (label->isWindow() || label->text().isEmpty() || label->objectName().startsWith(u"StatusBar1"))
                continue;
            const QSize text = label->fontMetrics().size(0, label->text());
            QVERIFY2(label->width() >= text.width() && label->height() >= text.height(),
                     qPrintable(label->objectName()));
        }
        const auto buttons = window_->findChildren<QAbstractButton*>();
        for (QAbstractButton* button : buttons) {
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
            QVERIFY2(button->height() >= button->fontMetrics().height(), qPrintable(button->objectName()));
        }
        const auto edits = window_->findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits) {
            QVERIFY2(edit->height() >= edit->fontMetrics().height() + 4, qPrintable(edit->objectName()));
        }
    }

    void nothing_overlaps()
    {
        const QList<QWidget*> parents = {window_->clientArea(), window_->control(u"GroupBox1"),
                                         window_->control(u"RadioGroup1")};
        for (QWidget* parent : parents) {
            QList<QWidget*> children;
            for (QObject* child : parent->children()) {
                auto* widget = qobject_cast<QWidget*>(child);
                if (widget != nullptr && widget->isVisible() && !widget->isWindow())
                    children.append(widget);
            }
            for (qsizetype i = 0; i < children.size(); ++i) {
                for (qsizetype j = i + 1; j < children.size(); ++j) {
                    const QString pair = children[i]->objectName() + QStringLiteral(" / ") + children[j]->objectName();
                    QVERIFY2(!children[i]->geometry().intersects(children[j]->geometry()), qPrintable(pair));
                }
            }
        }
        // A group's title stays clear of the controls inside it.
        for (const char* name : {"GroupBox1", "RadioGroup1"}) {
            auto* group = qobject_cast<QGroupBox*>(window_->control(QString::fromLatin1(name)));
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            option.lineWidth = 1;
            const QRect title = group->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                               QStyle::SC_GroupBoxLabel, group);
            for (QObject* child : group->children()) {
                if (auto* widget = qobject_cast<QWidget*>(child)) {
                    QVERIFY2(!title.intersects(Drawn(widget)), qPrintable(widget->objectName()));
                }
            }
        }
    }

    void screen_readers_find_each_control_by_what_a_person_sees_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("accessibleName");
        const std::pair<const char*, const char*> rows[] = {
            {"LabeledEdit1", "Thunder Days"},
            {"LabeledEdit9", "Lightning Density"},
            {"LabeledEdit2", "Thunders/Year"},
            {"LabeledEdit5", "Risk"},
            {"ComboBox1", "Tipo de Ocupação"},
            {"ComboBox2", "Material de construção"},
            {"ComboBox3", "Conteúdo da Estrutura"},
            {"ComboBox4", "Localização"},
            {"ComboBox5", "Topografia"},
            {"CheckBox1", "Use this"},
            {"BitBtn1", "Compute Risks"},
            {"Button1", "Reset Values"},
            {"GroupBox1", "Direct Measurements"},
            {"RadioGroup1", "Experimental Values"},
            {"Label6", "Prob 1 / 1"},
            {"Label10", "1 / 1"},
            {"Label13", "Prob using LDS 1 / 1"},
        };
        for (const auto& [name, accessible] : rows)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(accessible);
    }
    void screen_readers_find_each_control_by_what_a_person_sees()
    {
        QFETCH(QString, name);
        QFETCH(QString, accessibleName);
        QCOMPARE(window_->control(name)->accessibleName(), accessibleName);
    }

    void status_panels_are_labels_of_their_own()
    {
        StatusBar* bar = window_->statusBar();
        QCOMPARE(bar->panel(0)->geometry().left(), 0);
        QCOMPARE(bar->panel(0)->width(), 300);
        QCOMPARE(bar->panel(1)->geometry().left(), 300);
        QCOMPARE(bar->panel(1)->geometry().right(), bar->width() - 1);
        QCOMPARE(bar->panel(0)->frameShadow(), QFrame::Sunken);
        QCOMPARE(bar->panel(1)->frameShadow(), QFrame::Sunken);
        QVERIFY(bar->sizeGrip()->isVisible());
        QCOMPARE(bar->sizeGrip()->geometry().bottomRight(), QPoint(bar->width() - 1, bar->height() - 1));
        QCOMPARE(bar->focusPolicy(), Qt::NoFocus);
    }

    void narrow_window_scrolls_with_the_status_bar()
    {
        window_->resize(400, 279);
        QTRY_VERIFY(window_->scrollArea()->horizontalScrollBar()->isVisible());
        QCOMPARE(window_->statusBar()->width(), 505);
        QCOMPARE(window_->statusBar()->y() + window_->statusBar()->height(), window_->clientArea()->height());
        QCOMPARE(window_->clientArea()->size(), QSize(505, 275));
        QCOMPARE(window_->control(u"ComboBox1")->geometry(), QRect(304, 82, 201, 21));
        window_->scrollArea()->horizontalScrollBar()->setValue(window_->scrollArea()->horizontalScrollBar()->maximum());
        // Scrolled to the right end, the combo boxes end at the window's edge.
        const QRect combo = QRect(window_->control(u"ComboBox1")->mapTo(window_.get(), QPoint(0, 0)), QSize(201, 21));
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
        const QSize client = window_->scrollArea()->viewport()->size();
        QVERIFY(!window_->scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(!window_->scrollArea()->verticalScrollBar()->isVisible());
        QCOMPARE(window_->statusBar()->geometry(), QRect(0, client.height() - 19, client.width(), 19));
        QCOMPARE(window_->statusBar()->panel(1)->geometry().right(), client.width() - 1);
        QCOMPARE(InClient(*window_, window_->control(u"RadioGroup1")), QRect(304, 8, 201, 65));
        QCOMPARE(InClient(*window_, window_->control(u"LabeledEdit1")), QRect(24, 24, 89, 21));
    }

    void growing_figures_widen_the_content()
    {
        window_->resize(400, 279);
        window_->face().setText(TextField::InverseRisk, "123,456,789,012,345,678");
        auto* label = window_->control(u"Label10");
        QCOMPARE(label->x(), 427);
        QVERIFY(label->width() > 100);
        QCOMPARE(window_->clientArea()->minimumWidth(), label->geometry().right() + 1);
        QCOMPARE(window_->statusBar()->width(), window_->clientArea()->width());
    }

    void tab_chain_follows_the_tab_orders()
    {
        const std::vector<Field> expected = {
            Field::ThunderDays,      Field::Length,       Field::Width,        Field::Height,
            Field::OccupancyList,    Field::ConstructionList, Field::ContentsList, Field::LocationList,
            Field::TopographyList,   Field::ComputeButton, Field::Ae,          Field::N,
            Field::Risk,             Field::Density,      Field::Ac,           Field::ThundersPerYear,
            Field::AreaSize,         Field::UseMeasurements, Field::ResetButton, Field::ExperimentalValues,
        };
        QVERIFY(TabChain(MainWindowControls()) == expected);
    }

private:
    std::unique_ptr<MainWindow> window_;
};

LIGHTNING_WINDOW_TEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
