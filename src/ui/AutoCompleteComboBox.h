#pragma once

#include <QComboBox>

namespace lightning {

// An editable list whose field completes what is typed from its items and
// whose items never change:
//   typing "H" over the items "Plans", "Hills" shows "Hills" with "ills"
//   selected and chooses item 1; Backspace then leaves "H" and no item (-1);
//   typing "q" leaves "q" and no item.
// Enter never adds the typed text as an item, and no popup completer is used.
class AutoCompleteComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit AutoCompleteComboBox(QWidget* parent);

    // The first item, in list order, whose text begins with `typed`; -1 if
    // none does. The comparison is exact, case included.
    int findPrefix(const QString& typed) const;

    // Whether `key` is the key press that has just closed the open list.
    // Enter and Escape close the list before their key press is delivered,
    // and that key press must do nothing else. Asking clears the answer.
    bool takeListClosingKey(int key);

    // Watches the list's view, built here the first time, before it opens.
    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void typeText(const QString& typed);
    void backspace();
    void showUnlisted(const QString& text, int cursor);
    void onTextEdited(const QString& text);

    bool completing_ = false;
    int listClosingKey_ = 0;
    // The list's view once it has been opened: built when first asked for.
    QWidget* watchedView_ = nullptr;
};

} // namespace lightning
