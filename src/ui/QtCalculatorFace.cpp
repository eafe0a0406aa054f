/*
 * Reads and writes the window's controls for code that deals only in field names, colours and
 * UTF-8 text. Each call fetches its control from the window and casts it to the widget class it
 * expects, so no widget pointer is kept here. Text changes between UTF-8 and QString at this
 * boundary.
 */
#include "ui/QtCalculatorFace.h"

#include <QCheckBox>
#include <QLineEdit>

#include "calculator/ControlTable.h"
#include "ui/AutoCompleteComboBox.h"
#include "ui/AutoSizeLabel.h"
#include "ui/MainWindow.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"

namespace lightning {

namespace {

QString FromUtf8(std::string_view text)
{
    // A string_view need not end in a zero byte, so the length is passed along.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToUtf8(const QString& text)
{
    return text.toStdString();
}

// The control table decides whether a field is a label. Callers pick label() or edit() by it,
// since the cast in the other one gives null.
bool IsLabel(TextField field)
{
    return Control(field).kind == ControlKind::Label;
}

} // namespace

QColor ToQColor(Colour colour, const QPalette& palette)
{
    switch (colour) {
    case Colour::Navy: return QColor(0x00, 0x00, 0x80);
    case Colour::Green: return QColor(0x00, 0x80, 0x00);
    case Colour::Red: return QColor(0xFF, 0x00, 0x00);
    case Colour::BtnText: return palette.color(QPalette::Active, QPalette::ButtonText);
    // A colour without a case of its own gets the text colour below.
    default: break;
    }
    // clWindowText: the colour of an edit's text.
    return palette.color(QPalette::Active, QPalette::Text);
}

QtCalculatorFace::QtCalculatorFace(MainWindow& window) : window_(window) {}

QLineEdit* QtCalculatorFace::edit(TextField field) const
{
    return qobject_cast<QLineEdit*>(window_.control(field));
}

AutoSizeLabel* QtCalculatorFace::label(TextField field) const
{
    return qobject_cast<AutoSizeLabel*>(window_.control(field));
}

AutoCompleteComboBox* QtCalculatorFace::listBox(ListField list) const
{
    return qobject_cast<AutoCompleteComboBox*>(window_.control(list));
}

// The view points into this field's own buffer: it holds until text() is called again for the same
// field, and reading other fields leaves it intact.
std::string_view QtCalculatorFace::text(TextField field) const
{
    std::string& utf8 = utf8_[static_cast<std::size_t>(field)];
    utf8 = ToUtf8(IsLabel(field) ? label(field)->text() : edit(field)->text());
    return utf8;
}

void QtCalculatorFace::setText(TextField field, std::string_view text)
{
    const QString value = FromUtf8(text);
    if (IsLabel(field)) {
        label(field)->setCaption(value);
        return;
    }
    QLineEdit* target = edit(field);
    // QLineEdit::setText() moves the cursor to the end and drops selection and undo history, even
    // for equal text.
    if (target->text() != value)
        target->setText(value);
}

bool QtCalculatorFace::useMeasurements() const
{
    return qobject_cast<QCheckBox*>(window_.control(Field::UseMeasurements))->isChecked();
}

void QtCalculatorFace::setUseMeasurements(bool checked)
{
    auto* box = qobject_cast<QCheckBox*>(window_.control(Field::UseMeasurements));
    if (box->isChecked() != checked)
        box->setChecked(checked);
}

int QtCalculatorFace::experimentalValuesIndex() const
{
    return qobject_cast<RadioGroup*>(window_.control(Field::ExperimentalValues))->itemIndex();
}

void QtCalculatorFace::setExperimentalValuesIndex(int index)
{
    auto* group = qobject_cast<RadioGroup*>(window_.control(Field::ExperimentalValues));
    if (group->itemIndex() != index)
        group->setItemIndex(index);
}

// An index within the list wins and `text` is ignored; any other index shows `text` with no item
// chosen. With 5 items, 4 selects the last, while 5 or -1 falls back to the text.
void QtCalculatorFace::selectListItem(ListField list, int item, std::string_view text)
{
    QComboBox* box = listBox(list);
    if (item >= 0 && item < box->count()) {
        if (box->currentIndex() != item)
            box->setCurrentIndex(item);
        return;
    }
    // Clearing the index also clears the edit text, so it must come before setEditText().
    box->setCurrentIndex(-1);
    box->setEditText(FromUtf8(text));
}

int QtCalculatorFace::listIndex(ListField list) const
{
    return listBox(list)->currentIndex();
}

// Typed text that is no item is returned too, while listIndex() gives -1.
std::string QtCalculatorFace::listText(ListField list) const
{
    return ToUtf8(listBox(list)->currentText());
}

void QtCalculatorFace::setRiskFontColour(Colour colour)
{
    QLineEdit* risk = edit(TextField::Risk);
    const QColor wanted = ToQColor(colour, window_.palette());
    QPalette palette = risk->palette();
    if (palette.color(QPalette::Active, QPalette::Text) == wanted &&
        palette.color(QPalette::Inactive, QPalette::Text) == wanted)
        return;
    // Both groups are set so that the colour stays when the window loses focus.
    palette.setColor(QPalette::Active, QPalette::Text, wanted);
    palette.setColor(QPalette::Inactive, QPalette::Text, wanted);
    risk->setPalette(palette);
}

void QtCalculatorFace::setRiskFontBold(bool bold)
{
    QLineEdit* risk = edit(TextField::Risk);
    if (risk->font().bold() == bold)
        return;
    QFont font = risk->font();
    font.setBold(bold);
    risk->setFont(font);
}

void QtCalculatorFace::setStatusColour(Colour colour)
{
    window_.statusBar()->setTextColour(ToQColor(colour, window_.palette()));
}

void QtCalculatorFace::setStatusSimpleText(std::string_view text)
{
    window_.statusBar()->setSimpleText(FromUtf8(text));
}

void QtCalculatorFace::setPanelText(int panel, std::string_view text)
{
    window_.statusBar()->setPanelText(panel, FromUtf8(text));
}

} // namespace lightning
