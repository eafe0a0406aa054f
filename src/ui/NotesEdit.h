#pragma once

#include <cstddef>

#include <QPlainTextEdit>
#include <QString>

class QInputMethodEvent;
class QKeyEvent;
class QMimeData;

namespace lightning {

// The details form's notes: plain text of several lines that holds no more
// than an assessment file keeps in a text (MaxAssessmentTextBytes of UTF-8,
// a line break one byte). A paste, a drop or an input method's text that
// would go past it is cut to what fits, a typed letter that does not fit is
// refused, and `refused` says so in words for the form to show: the rest
// never reaches the field, so no save fails over notes grown too long and
// the form never lays out more than it could keep.
class NotesEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit NotesEdit(const QString& text, QWidget* parent = nullptr);

    // The notes as the file keeps them: a line break as "\n", every other
    // letter as typed (no-break spaces too).
    QString notesText() const;

signals:
    void refused(const QString& message);

protected:
    void insertFromMimeData(const QMimeData* source) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    // The bytes left, the selection counted as gone: what is typed or
    // pasted replaces it.
    std::size_t room() const;
    // As much of `text`, from its start, as fits in `room()`, never half
    // a letter or half a line break.
    QString fitting(const QString& text);
    void fitWrapping();

    bool breakAnywhere_ = false;
};

} // namespace lightning
