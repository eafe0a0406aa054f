// The window driven from the keyboard and the mouse: tab order, Enter and
// Escape, typing into the lists, and controls that stay quiet when set to
// what they already hold.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>

#include "numtext/RegionalMarks.h"
#include "ui/QtCalculatorFace.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"
#include "WindowTestSupport.h"

using namespace lightning;

// Runs the window through real key presses and clicks and reads the result from the focus widget,
// the texts and two counters. init() builds a new window for every test and data row, with
// commands that do nothing but count their calls, so computed_ and reset_ tell which button a key
// or click set off. Each test starts with the focus in ThunderDays and moves it from there, by Tab
// or directly. cleanup() destroys the window and then checks the watchdog, which lives as long as
// the test object. Functions ending in _data fill the tables for the tests of the same name.
class WindowKeysTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // The marks must be set before the window is built, because some of its start texts
        // contain the decimal mark.
        SetRegionalMarks({.decimal = ",", .group = "."});
        // Qt Test runs all functions and data rows on one object, so counts from the previous row
        // would carry over without this.
        computed_ = 0;
        reset_ = 0;
        // The commands ignore the face they are given and write nothing to it. That is why a test
        // can expect all texts to be the same after Enter.
        window_ = std::make_unique<MainWindow>(WindowCommands{
            .computeRisks = [this](CalculatorFace&) { ++computed_; },
            .resetValues = [this](CalculatorFace&) { ++reset_; },
        });
        QVERIFY(test::ShowActive(*window_));
        // Focus arrives through the event loop once the window is active, hence the wait. The tab
        // order test counts on this starting point for its first Tab.
        QTRY_COMPARE(QApplication::focusWidget(), window_->control(Field::ThunderDays));
    }
    void cleanup()
    {
        // The window goes first, so the watchdog's count is read after its destruction has run
        // too.
        window_.reset();
        QCOMPARE(watchdog_.unexpected, 0);
    }

    void tab_visits_the_controls_in_order_and_shift_tab_goes_back()
    {
        // The list begins one step after ThunderDays, where the focus already is, and ends with
        // it, so 20 presses close the ring. The radio group gives one stop, its chosen item 0.
        const test::Part forward[] = {
            Field::Length, Field::Width, Field::Height, Field::OccupancyList, Field::ConstructionList,
            Field::ContentsList, Field::LocationList, Field::TopographyList, Field::ComputeButton, Field::Ae,
            Field::N, Field::Risk, Field::Density, Field::Ac, Field::ThundersPerYear, Field::AreaSize,
            Field::UseMeasurements, Field::ResetButton, test::ItemOf(Field::ExperimentalValues, 0),
            Field::ThunderDays,
        };
        for (const test::Part expected : forward) {
            test::Press(*window_, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), test::Find(*window_, expected));
        }
        // The last entry, index 19, is where the focus now rests, so the way back starts at 18,
        // the radio item, and ends at 0, Length. std::ssize is signed, which lets i reach -1 and
        // end the loop.
        for (auto i = std::ssize(forward) - 2; i >= 0; --i) {
            test::Press(*window_, Qt::Key_Backtab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), test::Find(*window_, forward[i]));
        }
        // One more step back from Length closes the ring in this direction as well.
        test::Press(*window_, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::ThunderDays));
    }

    void the_chosen_radio_item_is_the_tab_stop()
    {
        // An item's box is 191 by 23, wider than what it draws. The point lies near its left end,
        // in the middle row.
        test::Click(*window_, radioItem(1), QPoint(10, 11));
        QCOMPARE(window_->face().experimentalValuesIndex(), 1);
        QVERIFY(!radioItem(0)->isChecked());
        // Reset is the stop just before the group, so a single Tab enters the group and must land
        // on item 1, not on the first item.
        window_->control(Field::ResetButton)->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), radioItem(1));
        test::Press(*window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::ThunderDays));
        // Going backwards enters the group from its other side and must find the same chosen item.
        test::Press(*window_, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), radioItem(1));
    }

    // The keyboard's only way to the other item: it is no tab stop.
    void arrows_choose_the_other_radio_item()
    {
        // Item 0 is chosen at the start; Down moves the focus and the choice together, and Up
        // below takes the choice back.
        radioItem(0)->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), radioItem(1));
        QCOMPARE(window_->face().experimentalValuesIndex(), 1);
        test::Press(*window_, Qt::Key_Up);
        QCOMPARE(window_->face().experimentalValuesIndex(), 0);
    }

    void tab_selects_the_whole_text_of_an_edit()
    {
        // From ThunderDays this Tab reaches Length. A QLineEdit selects its whole text when focus
        // comes by Tab, so typing replaces the old figure.
        test::Press(*window_, Qt::Key_Tab);
        auto* length = qobject_cast<QLineEdit*>(window_->control(Field::Length));
        QCOMPARE(length->selectedText(), QStringLiteral("0"));
        // A click just places the cursor. The point is inside the 97 wide edit, to the right of
        // its short text.
        test::Click(*window_, window_->control(Field::Density), QPoint(80, 10));
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::Density));
        QVERIFY(!qobject_cast<QLineEdit*>(window_->control(Field::Density))->hasSelectedText());
    }

    void enter_runs_the_active_button_data()
    {
        QTest::addColumn<test::Part>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("computed");
        QTest::addColumn<int>("reset");
        // The key column holds int, and QTest checks that a streamed value has its column's type,
        // so the enumerator is converted first.
        const int enter = Qt::Key_Return;
        using P = test::Part;
        // With the focus anywhere but on Reset Values, Enter goes to the default button, Compute
        // Risks. This holds for output edits, closed lists, the check box and radio items too.
        QTest::newRow("in an input edit") << P(Field::ThunderDays) << enter << 1 << 0;
        QTest::newRow("in an output edit") << P(Field::Ae) << enter << 1 << 0;
        QTest::newRow("in an edit of the group box") << P(Field::AreaSize) << enter << 1 << 0;
        QTest::newRow("in a list that is closed") << P(Field::ContentsList) << enter << 1 << 0;
        QTest::newRow("on Use this") << P(Field::UseMeasurements) << enter << 1 << 0;
        QTest::newRow("on a radio item") << test::ItemOf(Field::ExperimentalValues, 0) << enter << 1 << 0;
        QTest::newRow("on Compute Risks") << P(Field::ComputeButton) << enter << 1 << 0;
        // A focused push button takes Enter itself, ahead of the default button: reset is 1 and
        // computed stays 0.
        QTest::newRow("on Reset Values") << P(Field::ResetButton) << enter << 0 << 1;
        // Enter on the keypad is a key code of its own, Key_Enter instead of Key_Return, so it
        // needs its own rows.
        QTest::newRow("keypad Enter in an edit") << P(Field::Length) << int(Qt::Key_Enter) << 1 << 0;
        QTest::newRow("keypad Enter on Reset Values") << P(Field::ResetButton) << int(Qt::Key_Enter) << 0 << 1;
        // Escape must neither run a command nor close anything; both counts stay 0.
        QTest::newRow("Escape in an edit") << P(Field::ThunderDays) << int(Qt::Key_Escape) << 0 << 0;
        QTest::newRow("Escape on Reset Values") << P(Field::ResetButton) << int(Qt::Key_Escape) << 0 << 0;
        QTest::newRow("Escape in a list that is closed") << P(Field::OccupancyList) << int(Qt::Key_Escape) << 0 << 0;
        // Space presses the focused button and has nothing to do with the default one.
        QTest::newRow("space on Compute Risks") << P(Field::ComputeButton) << int(Qt::Key_Space) << 1 << 0;
        QTest::newRow("space on Reset Values") << P(Field::ResetButton) << int(Qt::Key_Space) << 0 << 1;
    }
    void enter_runs_the_active_button()
    {
        QFETCH(test::Part, focus);
        QFETCH(int, key);
        QFETCH(int, computed);
        QFETCH(int, reset);
        QWidget* focused = test::Find(*window_, focus);
        focused->setFocus(Qt::TabFocusReason);
        // If the control had refused the focus, the key would go elsewhere and the counts could
        // still match by chance.
        QCOMPARE(QApplication::focusWidget(), focused);
        // Taken after the focus change, so the comparison at the end covers the key press alone.
        const QString before = Texts();
        test::Press(*window_, static_cast<Qt::Key>(key));
        QCOMPARE(computed_, computed);
        QCOMPARE(reset_, reset);
        QCOMPARE(QApplication::focusWidget(), focused);
        QCOMPARE(Texts(), before);
    }

    void enter_with_a_modifier_runs_nothing_data()
    {
        QTest::addColumn<int>("modifier");
        QTest::newRow("Shift") << int(Qt::ShiftModifier);
        QTest::newRow("Ctrl") << int(Qt::ControlModifier);
        QTest::newRow("Alt") << int(Qt::AltModifier);
    }
    void enter_with_a_modifier_runs_nothing()
    {
        QFETCH(int, modifier);
        // The focus is still in ThunderDays, where a plain Enter computes. Counts of 0 therefore
        // come from the modifier.
        test::Press(*window_, Qt::Key_Return, Qt::KeyboardModifiers(modifier));
        QCOMPARE(computed_, 0);
        QCOMPARE(reset_, 0);
    }

    void an_open_list_only_closes_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void an_open_list_only_closes()
    {
        QFETCH(int, key);
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::LocationList));
        combo->setFocus(Qt::TabFocusReason);
        // Alt+Down opens a combo box's list. The list appears and disappears through the event
        // loop, so both are waited for.
        test::Press(*window_, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        test::Press(*window_, static_cast<Qt::Key>(key));
        QTRY_VERIFY(!combo->view()->isVisible());
        // The open list uses up the key: Enter must not reach the default button as well.
        QCOMPARE(computed_, 0);
        QCOMPARE(reset_, 0);
        // Nothing was moved in the list, so index 0 stays chosen, and Enter has not added the
        // field's text as a fourth item.
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->count(), 3);
        // The next Enter, with the list closed, computes.
        test::Press(*window_, Qt::Key_Return);
        QCOMPARE(computed_, 1);
    }

    void choosing_in_the_open_list_selects_the_item()
    {
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::TopographyList));
        combo->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(combo->view()->isVisible());
        // The list opens on item 0, so two steps down highlight item 2; Enter then takes it
        // without computing.
        test::Press(*window_, Qt::Key_Down);
        test::Press(*window_, Qt::Key_Down);
        test::Press(*window_, Qt::Key_Return);
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(combo->currentText(), QStringLiteral("300m > Mountain  < 900m"));
        QCOMPARE(computed_, 0);
    }

    void a_list_left_by_tab_shows_its_text_from_the_beginning()
    {
        // "Station of Electricity, Factory, Radio Station" is wider than the field.
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::ContentsList));
        combo->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), combo);
        test::Press(*window_, Qt::Key_Tab);
        QTRY_VERIFY(QApplication::focusWidget() != combo);
        // A cursor at position 0 scrolls a long text back to its first letter. Merely passing
        // through must also keep the start item, index 2.
        QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
        QCOMPARE(combo->currentIndex(), 2);
    }

    void typing_into_a_list_completes_from_its_items_data()
    {
        // The selected column is the part that completion added after the typed letters. An index
        // of -1 means that the field's text is not taken as an item.
        QTest::addColumn<QString>("keys"); // '\b' stands for Backspace
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("index");
        // Typing H finds item 1, fills in "Hills" and selects "ills", so the next letter replaces
        // the suggestion.
        QTest::newRow("H completes Hills") << "H" << "Hills" << "ills" << 1;
        // Backspace removes the selected "ills". Completing again at once would bring it back, and
        // the field could never be shortened.
        QTest::newRow("H then Backspace leaves H and no item") << "H\b" << "H" << "" << -1;
        QTest::newRow("q begins no item") << "q" << "q" << "" << -1;
        // The i overwrites the selected "ills", which gives "Hi", and completion then adds "lls".
        QTest::newRow("Hi completes Hills") << "Hi" << "Hills" << "lls" << 1;
        QTest::newRow("Hx begins no item") << "Hx" << "Hx" << "" << -1;
        QTest::newRow("Hx then Backspace leaves H") << "Hx\b" << "H" << "" << -1;
        // Matching looks at the beginning of an item. Item 2 contains "Mountain" too but begins
        // with "300m", so M finds item 3.
        QTest::newRow("M completes the first M item") << "M" << "Mountains > 900m" << "ountains > 900m" << 3;
        QTest::newRow("3 completes the item with two blanks") << "3" << "300m > Mountain  < 900m"
                                                               << "00m > Mountain  < 900m" << 2;
        QTest::newRow("h: case counts") << "h" << "h" << "" << -1;
        // After the last letter nothing is left to add, so nothing is selected, yet item 0 counts
        // as chosen.
        QTest::newRow("Plans typed in full") << "Plans" << "Plans" << "" << 0;
    }
    void typing_into_a_list_completes_from_its_items()
    {
        QFETCH(QString, keys);
        QFETCH(QString, field);
        QFETCH(QString, selected);
        QFETCH(int, index);
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::TopographyList));
        // Entering by a real Tab from the list before selects "Plans" as a whole, so the first
        // typed key replaces it instead of adding to it.
        window_->control(Field::LocationList)->setFocus(Qt::TabFocusReason);
        test::Press(*window_, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::TopographyList));
        QCOMPARE(combo->lineEdit()->selectedText(), QStringLiteral("Plans"));
        for (const QChar c : keys) {
            if (c == u'\b')
                test::Press(*window_, Qt::Key_Backspace);
            else
                QTest::keyClick(window_->windowHandle(), c.toLatin1());
        }
        QCOMPARE(combo->lineEdit()->text(), field);
        QCOMPARE(combo->lineEdit()->selectedText(), selected);
        QCOMPARE(combo->currentIndex(), index);
        // The face must report the same index and text as the combo box, including -1 for a text
        // that is no item.
        QCOMPARE(window_->face().listIndex(Field::TopographyList), index);
        QCOMPARE(QString::fromStdString(window_->face().listText(Field::TopographyList)), field);
        // Enter computes and leaves the list as it is.
        test::Press(*window_, Qt::Key_Return);
        // Enter computes even when the text matches no item, and the count of 4 shows that an
        // unknown text such as "Hx" was not added to the list.
        QCOMPARE(computed_, 1);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->lineEdit()->text(), field);
        // Leaving the list changes nothing either.
        test::Press(*window_, Qt::Key_Tab);
        QCOMPARE(combo->count(), 4);
        QCOMPARE(combo->currentIndex(), index);
        QCOMPARE(combo->lineEdit()->text(), field);
    }

    void deleting_from_a_list_field_leaves_no_item()
    {
        auto* combo = qobject_cast<QComboBox*>(window_->control(Field::TopographyList));
        // Mouse focus does not select the text, and setting the cursor clears any selection.
        // Delete then removes just the P of "Plans".
        combo->setFocus(Qt::MouseFocusReason);
        combo->lineEdit()->setCursorPosition(0);
        test::Press(*window_, Qt::Key_Delete);
        QCOMPARE(combo->lineEdit()->text(), QStringLiteral("lans"));
        QCOMPARE(combo->currentIndex(), -1);
    }

    void clicking_a_button_runs_its_command_and_takes_the_focus()
    {
        test::Click(*window_, window_->control(Field::ResetButton));
        QCOMPARE(reset_, 1);
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::ResetButton));
        test::Click(*window_, window_->control(Field::ComputeButton));
        QCOMPARE(computed_, 1);
        QCOMPARE(QApplication::focusWidget(), window_->control(Field::ComputeButton));
        // Compute now has the focus, so Enter runs it a second time; reset_ keeps its one call.
        test::Press(*window_, Qt::Key_Return);
        QCOMPARE(computed_, 2);
        QCOMPARE(reset_, 1);
    }

    void setting_what_a_control_holds_notifies_nobody()
    {
        CalculatorFace& face = window_->face();
        auto* edit = qobject_cast<QLineEdit*>(window_->control(Field::ThunderDays));
        auto* box = qobject_cast<QCheckBox*>(window_->control(Field::UseMeasurements));
        auto* label = qobject_cast<QLabel*>(window_->control(Field::InverseStrikes));
        QSignalSpy editSpy(edit, &QLineEdit::textChanged);
        QSignalSpy boxSpy(box, &QCheckBox::toggled);
        QSignalSpy boxClicks(box, &QCheckBox::stateChanged);
        // The selection is the finer probe. QLineEdit::setText() clears it even if the text is
        // equal, while textChanged stays silent, so the spy alone would miss a needless write.
        QCOMPARE(edit->selectedText(), QStringLiteral("0"));
        face.setText(TextField::ThunderDays, "0");
        face.setUseMeasurements(false);
        face.setText(TextField::InverseStrikes, "1");
        QCOMPARE(editSpy.count(), 0);
        QCOMPARE(boxSpy.count(), 0);
        QCOMPARE(boxClicks.count(), 0);
        QCOMPARE(edit->selectedText(), QStringLiteral("0"));
        QCOMPARE(label->text(), QStringLiteral("1"));
        // Values that do differ notify exactly once, which also proves that the spies were
        // connected.
        face.setText(TextField::ThunderDays, "30");
        face.setUseMeasurements(true);
        QCOMPARE(editSpy.count(), 1);
        QCOMPARE(boxSpy.count(), 1);
        QCOMPARE(edit->text(), QStringLiteral("30"));
        QVERIFY(face.useMeasurements());
    }

    void status_colour_shows_on_both_panels_data()
    {
        QTest::addColumn<int>("colour");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("clRed") << int(Colour::Red) << QColor(0xFF, 0, 0);
        QTest::newRow("clNavy") << int(Colour::Navy) << QColor(0, 0, 0x80);
        QTest::newRow("clGreen") << int(Colour::Green) << QColor(0, 0x80, 0);
        // An invalid colour marks the row whose colour comes from the palette. It can't be looked
        // up here, since init() has not yet built the row's window.
        QTest::newRow("clBtnText") << int(Colour::BtnText) << QColor();
    }
    void status_colour_shows_on_both_panels()
    {
        QFETCH(int, colour);
        QFETCH(QColor, shown);
        if (!shown.isValid())
            shown = window_->palette().color(QPalette::Active, QPalette::ButtonText);
        window_->face().setPanelText(0, "Lightning Rod or Dissipator NEEDED!");
        window_->face().setPanelText(1, "Lightning Dissipators are inexpensives");
        // Red goes first so that the other rows show one colour replacing another, not just a
        // colour set on a fresh bar.
        window_->face().setStatusColour(Colour::Red);
        window_->face().setStatusColour(static_cast<Colour>(colour));
        for (int i = 0; i < 2; ++i) {
            QLabel* panel = window_->statusBar()->panel(i);
            QCOMPARE(panel->palette().color(QPalette::Active, QPalette::WindowText), shown);
            // What the panel draws carries the colour.
            const QImage picture = panel->grab().toImage();
            bool found = false;
            for (int y = 0; y < picture.height() && !found; ++y) {
                for (int x = 0; x < picture.width() && !found; ++x)
                    found = picture.pixelColor(x, y) == shown;
            }
            QVERIFY2(found, qPrintable(panel->objectName()));
        }
    }

    void risk_font_takes_colour_and_bold()
    {
        window_->face().setRiskFontColour(Colour::Green);
        window_->face().setRiskFontBold(true);
        auto* risk = window_->control(Field::Risk);
        // An edit draws its text with the palette role Text, unlike the panel labels, which use
        // WindowText.
        QCOMPARE(risk->palette().color(QPalette::Active, QPalette::Text), QColor(0, 0x80, 0));
        QVERIFY(risk->font().bold());
        // N is a neighbouring output edit; it shows that bold was set on Risk's own font and not
        // on a shared one.
        QVERIFY(!window_->control(Field::N)->font().bold());
    }

    void simple_text_is_held_but_not_shown()
    {
        window_->face().setStatusSimpleText("held");
        QCOMPARE(window_->statusBar()->simpleText(), QStringLiteral("held"));
        // The search goes through all levels below the bar, so it covers both panels.
        const auto labels = window_->statusBar()->findChildren<QLabel*>();
        for (QLabel* label : labels)
            QVERIFY(label->text() != u"held");
    }

private:
    QRadioButton* radioItem(int index) const
    {
        // The item is looked up on each call because init() replaces the window; a stored pointer
        // would not outlive its test.
        return qobject_cast<RadioGroup*>(window_->control(Field::ExperimentalValues))->item(index);
    }

    // Every text of the window, so a test sees that a key changed none.
    QString Texts() const
    {
        QStringList texts;
        // This also finds the line edits inside the editable lists, so a changed list text shows
        // up as well.
        const auto edits = window_->findChildren<QLineEdit*>();
        for (QLineEdit* edit : edits)
            texts << edit->text();
        // The separator keeps neighbouring texts apart: "1" and "23" would otherwise join to the
        // same string as "12" and "3".
        return texts.join(u'|');
    }

    std::unique_ptr<MainWindow> window_;
    int computed_ = 0;
    int reset_ = 0;
    test::ModalWatchdog watchdog_;
};

LIGHTNING_WINDOW_TEST_MAIN(WindowKeysTest)
#include "WindowKeysTest.moc"
