#include "ui/AutoCompleteComboBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>

namespace lightning {

namespace {

// The field's text with its selected part taken out, and the cursor where
// that part began; false when nothing was selected.
bool CutSelection(const QLineEdit& field, QString& text, int& cursor)
{
    if (!field.hasSelectedText())
        return false;
    cursor = field.selectionStart();
    text.remove(cursor, field.selectedText().size());
    return true;
}

} // namespace

AutoCompleteComboBox::AutoCompleteComboBox(QWidget* parent) : QComboBox(parent)
{
    // Editable through a field given to it rather than setEditable(), which
    // builds the list's pop-up and view at once: they are built the first
    // time the list opens (or a screen reader asks for them), as for a list
    // that is not editable. The field comes with a completer that has no
    // model, so that the list does not build one over its items only for it
    // to be dropped: completing is this class's own. Dropped, it stays the
    // field's child and goes with it.
    auto* field = new QLineEdit(this);
    auto* unused = new QCompleter(field);
    unused->setCompletionMode(QCompleter::InlineCompletion);
    field->setCompleter(unused);
    setLineEdit(field);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &AutoCompleteComboBox::onTextEdited);
    // An item chosen from the list shows from its beginning, however long.
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!completing_)
            lineEdit()->setCursorPosition(0);
    });
}

void AutoCompleteComboBox::focusOutEvent(QFocusEvent* event)
{
    QComboBox::focusOutEvent(event);
    // Some item texts are wider than the field in this font; a list that is
    // not being typed into shows its text from the beginning, not scrolled
    // to where the cursor last stood. The open list takes the focus without
    // this mattering: the field is shown again when it closes.
    if (watchedView_ != nullptr && watchedView_->isVisible())
        return;
    lineEdit()->setCursorPosition(0);
}

void AutoCompleteComboBox::showPopup()
{
    if (watchedView_ == nullptr) {
        watchedView_ = view();
        watchedView_->installEventFilter(this);
    }
    QComboBox::showPopup();
}

int AutoCompleteComboBox::findPrefix(const QString& typed) const
{
    for (int i = 0; i < count(); ++i) {
        if (itemText(i).startsWith(typed, Qt::CaseSensitive))
            return i;
    }
    return -1;
}

void AutoCompleteComboBox::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QComboBox::keyPressEvent(event);
}

bool AutoCompleteComboBox::takeListClosingKey(int key)
{
    const bool closing = listClosingKey_ != 0 && listClosingKey_ == key;
    listClosingKey_ = 0;
    return closing;
}

bool AutoCompleteComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != nullptr && watched == watchedView_) {
        // The open list acts on Enter and Escape as soon as their shortcut
        // check passes by, before the key press itself.
        if (event->type() == QEvent::ShortcutOverride) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
                listClosingKey_ = key;
        } else if (event->type() == QEvent::KeyPress) {
            listClosingKey_ = 0;
        }
        return QComboBox::eventFilter(watched, event);
    }
    // Keys may reach the field directly, depending on where the focus sits.
    if (watched == lineEdit() && event->type() == QEvent::KeyPress)
        return handleKey(static_cast<QKeyEvent*>(event));
    return QComboBox::eventFilter(watched, event);
}

bool AutoCompleteComboBox::handleKey(QKeyEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::NoModifier)
        return false;
    if (event->key() == Qt::Key_Backspace) {
        backspace();
        event->accept();
        return true;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || !typed.at(0).isPrint())
        return false;
    typeText(typed);
    event->accept();
    return true;
}

void AutoCompleteComboBox::typeText(const QString& typed)
{
    QLineEdit* field = lineEdit();
    QString text = field->text();
    int cursor = field->cursorPosition();
    CutSelection(*field, text, cursor);
    text.insert(cursor, typed);
    cursor += typed.size();

    const int item = findPrefix(text);
    if (item < 0) {
        showUnlisted(text, cursor);
        return;
    }
    const QString itemText = this->itemText(item);
    completing_ = true;
    setCurrentIndex(item);
    if (field->text() != itemText)
        field->setText(itemText);
    completing_ = false;
    // The completed rest is selected, the cursor before it, so that the
    // next character replaces it.
    field->setSelection(itemText.size(), text.size() - itemText.size());
}

void AutoCompleteComboBox::backspace()
{
    QLineEdit* field = lineEdit();
    QString text = field->text();
    int cursor = field->cursorPosition();
    if (!CutSelection(*field, text, cursor) && cursor > 0) {
        --cursor;
        text.remove(cursor, 1);
    }
    showUnlisted(text, cursor);
}

// No item is chosen and the field shows `text`. A combo box clears its field
// when its index goes to -1, so the text is put back afterwards.
void AutoCompleteComboBox::showUnlisted(const QString& text, int cursor)
{
    QLineEdit* field = lineEdit();
    completing_ = true;
    setCurrentIndex(-1);
    if (field->text() != text)
        field->setText(text);
    completing_ = false;
    field->setCursorPosition(cursor);
}

// Edits that are not typed characters (Delete, cut, paste) leave the field
// with a text that no longer is the chosen item's: then no item is chosen.
void AutoCompleteComboBox::onTextEdited(const QString& text)
{
    if (completing_ || currentIndex() < 0 || itemText(currentIndex()) == text)
        return;
    showUnlisted(text, lineEdit()->cursorPosition());
}

} // namespace lightning
