#include "ui/NotesEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include <string_view>

#include "calculator/NotesRoom.h"

namespace lightning {

namespace {

// A selection gives the document's line breaks as U+2029, and a paste may
// hold U+2028: the document hands both to the file as "\n".
constexpr NotesLineBreaks Breaks = NotesLineBreaks::CrLfAndSeparators;

std::u16string_view Units(QStringView text)
{
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

QString Said(std::string_view message)
{
    return QString::fromUtf8(message.data(), static_cast<qsizetype>(message.size()));
}

// A run of letters without a blank longer than this is laid out breaking
// anywhere. Qt, wrapping at word boundaries "or anywhere", measures the
// rest of a word for every line the word takes: a line of 300,000 letters
// took seven seconds to lay out, and the 64 KiB the notes hold a third of
// a second, again on every key typed into it. Breaking anywhere costs a
// few milliseconds, and a run this long is broken anywhere either way.
constexpr qsizetype LongRun = 1000;

bool HasLongRun(QStringView text)
{
    qsizetype run = 0;
    for (const QChar c : text) {
        run = c.isSpace() ? 0 : run + 1;
        if (run > LongRun)
            return true;
    }
    return false;
}

} // namespace

QString NotesEdit::notesText() const
{
    // The document's own plain text would also turn every no-break space
    // into a blank, which a saved note would then have lost.
    QString text = document()->toRawText();
    for (QChar& c : text) {
        switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xFDD0: // a frame's start and end, which plain notes never hold
        case 0xFDD1:
            c = u'\n';
            break;
        default:
            break;
        }
    }
    return text;
}

NotesEdit::NotesEdit(const QString& text, QWidget* parent) : QPlainTextEdit(parent)
{
    // Chosen before the text goes in, so that it is laid out once, quickly.
    breakAnywhere_ = HasLongRun(text);
    setWordWrapMode(breakAnywhere_ ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(text);
    connect(this, &QPlainTextEdit::textChanged, this, &NotesEdit::fitWrapping);
}

std::size_t NotesEdit::room() const
{
    return NotesRoom(Units(notesText()), Units(textCursor().selectedText()), Breaks);
}

QString NotesEdit::fitting(const QString& text)
{
    const auto end = static_cast<qsizetype>(NotesCutToFit(Units(text), room(), Breaks));
    return end == text.size() ? text : text.left(end);
}

void NotesEdit::fitWrapping()
{
    const bool anywhere = HasLongRun(notesText());
    if (anywhere == breakAnywhere_)
        return;
    breakAnywhere_ = anywhere;
    setWordWrapMode(anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

void NotesEdit::insertFromMimeData(const QMimeData* source)
{
    // Only text goes into plain notes, as the field's own paste takes it.
    if (source == nullptr || !source->hasText())
        return;
    const QString text = source->text();
    const QString kept = fitting(text);
    if (!breakAnywhere_ && HasLongRun(kept)) {
        breakAnywhere_ = true;
        setWordWrapMode(QTextOption::WrapAnywhere);
    }
    QMimeData fitted;
    fitted.setText(kept);
    QPlainTextEdit::insertFromMimeData(&fitted);
    if (kept.size() != text.size())
        emit refused(Said(NotesPasteCutText));
}

void NotesEdit::keyPressEvent(QKeyEvent* event)
{
    // What the key would put in: a line break, or its printable text.
    QString typed;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    else if (!event->text().isEmpty() && (event->text().front().isPrint() || event->text().front() == u'\t'))
        typed = event->text();
    if (!typed.isEmpty() && NotesFileBytes(Units(typed), Breaks) > room()) {
        event->accept();
        emit refused(Said(NotesFullText));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NotesEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    const QString kept = commit.isEmpty() ? commit : fitting(commit);
    if (kept.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent fitted(event->preeditString(), event->attributes());
    fitted.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&fitted);
    event->accept();
    emit refused(Said(NotesInputCutText));
}

} // namespace lightning
