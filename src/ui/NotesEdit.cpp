#include "ui/NotesEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

#include "calculator/Assessment.h"

namespace lightning {

namespace {

const QString PasteCut = QStringLiteral("The paste was cut to fit: notes hold at most 64 KiB.");
const QString InputCut = QStringLiteral("The text put in was cut to fit: notes hold at most 64 KiB.");
const QString Full = QStringLiteral("The notes are full: they hold at most 64 KiB.");

// The characters from `i` that are one in the file (a surrogate pair, CR
// LF), and the bytes they take there.
qsizetype Step(QStringView text, qsizetype i, std::size_t& bytes)
{
    const char16_t c = text[i].unicode();
    const bool hasNext = i + 1 < text.size();
    if (c == u'\r' || c == u'\n' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
        bytes = 1;
        return c == u'\r' && hasNext && text[i + 1] == u'\n' ? 2 : 1;
    }
    if (c < 0x80) {
        bytes = 1;
        return 1;
    }
    if (c < 0x800) {
        bytes = 2;
        return 1;
    }
    if (QChar::isHighSurrogate(c) && hasNext && text[i + 1].isLowSurrogate()) {
        bytes = 4;
        return 2;
    }
    // A lone surrogate is written as U+FFFD.
    bytes = 3;
    return 1;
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

NotesEdit::NotesEdit(const QString& text, QWidget* parent) : QPlainTextEdit(parent)
{
    // Chosen before the text goes in, so that it is laid out once, quickly.
    breakAnywhere_ = HasLongRun(text);
    setWordWrapMode(breakAnywhere_ ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
    setPlainText(text);
    connect(this, &QPlainTextEdit::textChanged, this, &NotesEdit::fitWrapping);
}

std::size_t NotesEdit::FileBytes(QStringView text)
{
    std::size_t total = 0;
    for (qsizetype i = 0; i < text.size();) {
        std::size_t bytes = 0;
        i += Step(text, i, bytes);
        total += bytes;
    }
    return total;
}

std::size_t NotesEdit::room() const
{
    const std::size_t used = FileBytes(document()->toPlainText()) - FileBytes(textCursor().selectedText());
    return used < MaxAssessmentTextBytes ? MaxAssessmentTextBytes - used : 0;
}

QString NotesEdit::fitting(const QString& text)
{
    const std::size_t left = room();
    std::size_t taken = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        std::size_t bytes = 0;
        const qsizetype step = Step(text, end, bytes);
        if (taken + bytes > left)
            break;
        taken += bytes;
        end += step;
    }
    return end == text.size() ? text : text.left(end);
}

void NotesEdit::fitWrapping()
{
    const bool anywhere = HasLongRun(document()->toPlainText());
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
        emit refused(PasteCut);
}

void NotesEdit::keyPressEvent(QKeyEvent* event)
{
    // What the key would put in: a line break, or its printable text.
    QString typed;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        typed = QStringLiteral("\n");
    else if (!event->text().isEmpty() && (event->text().front().isPrint() || event->text().front() == u'\t'))
        typed = event->text();
    if (!typed.isEmpty() && FileBytes(typed) > room()) {
        event->accept();
        emit refused(Full);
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
    emit refused(InputCut);
}

} // namespace lightning
