#pragma once

// What the window tests share: the shell's application object with a
// recorder in place of the error dialog, a watchdog that closes any modal
// dialog that a test did not ask for (so a test fails at once instead of
// hanging), and keys sent the way the desktop sends them.

#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "app/Application.h"
#include "ui/LabeledEdit.h"
#include "ui/MainWindow.h"
#include "ui/RadioGroup.h"
#include "ui/StatusBar.h"

namespace lightning::test {

inline Application& App()
{
    return *static_cast<Application*>(QCoreApplication::instance());
}

// The messages that the shell's guard would have shown, in order.
class ErrorRecorder {
public:
    ErrorRecorder() : previous_(App().errorPresenter())
    {
        App().setErrorPresenter([this](const std::string& message) { messages.push_back(message); });
    }
    ~ErrorRecorder() { App().setErrorPresenter(previous_); }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;

    std::vector<std::string> messages;

private:
    Application::ErrorPresenter previous_;
};

// Closes every modal dialog that appears and counts it.
class ModalWatchdog {
public:
    ModalWatchdog()
    {
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++unexpected;
                modal->close();
            }
        });
        timer_.start();
    }

    int unexpected = 0;

private:
    QTimer timer_;
};

// A control of the window, or a part of one that has no field of its own
// (a labeled edit's label, a radio group's item, the status bar's panel),
// for tables of cases that are written before the window opens.
struct Part {
    enum Kind { Whole, EditLabel, Item, Panel };
    constexpr Part(Field field, Kind kind = Whole, int index = 0) : field(field), kind(kind), index(index) {}
    Field field;
    Kind kind;
    int index;
};
constexpr Part EditLabelOf(Field field) { return {field, Part::EditLabel}; }
constexpr Part ItemOf(Field field, int index) { return {field, Part::Item, index}; }
constexpr Part PanelOf(int index) { return {Field::StatusBar, Part::Panel, index}; }

inline QWidget* Find(const MainWindow& window, Part part)
{
    QWidget* control = window.control(part.field);
    switch (part.kind) {
    case Part::Whole:
        return control;
    case Part::EditLabel:
        return qobject_cast<LabeledEdit*>(control)->editLabel();
    case Part::Item:
        return qobject_cast<RadioGroup*>(control)->item(part.index);
    case Part::Panel:
        return qobject_cast<StatusBar*>(control)->panel(part.index);
    }
    return nullptr;
}

// The design name of a part as the window names it ("LabeledEdit9.EditLabel"),
// for the name of a row of cases.
inline QByteArray DesignName(Part part)
{
    const std::string_view name = Control(part.field).name;
    QByteArray text(name.data(), static_cast<qsizetype>(name.size()));
    switch (part.kind) {
    case Part::Whole:
        break;
    case Part::EditLabel:
        text += ".EditLabel";
        break;
    case Part::Item:
        text += ".Item" + QByteArray::number(part.index);
        break;
    case Part::Panel:
        text += ".Panel" + QByteArray::number(part.index);
        break;
    }
    return text;
}

// Shows the window and waits until it is on screen and active.
inline bool ShowActive(QWidget& window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    window.raise();
    return QTest::qWaitForWindowActive(&window);
}

// A key as the desktop delivers it: to the window, which hands it to the
// focused control or to an open drop-down list. The desktop gives keys to
// the active window only, and a window is made active again on the X
// server's time once a dialog over it has closed: a shortcut pressed before
// then would go nowhere. So the key waits for the window to be active.
inline void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    if (!window.isActiveWindow() && !QTest::qWaitForWindowActive(&window, 60000)) {
        QTest::qFail("the window never became active to take a key", __FILE__, __LINE__);
        return;
    }
    QTest::keyClick(window.windowHandle(), key, modifiers);
}

// A left click as the desktop delivers it: to the window, at the place of
// `widget` (its centre unless `at` is given), so that modality and mouse
// capture apply as they would to a person's click.
inline void Click(QWidget& window, QWidget* widget, QPoint at = QPoint(-1, -1))
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&window, at));
}

inline void Type(QWidget& window, const QString& text)
{
    for (const QChar c : text)
        QTest::keyClick(window.windowHandle(), c.toLatin1());
}

} // namespace lightning::test

Q_DECLARE_METATYPE(lightning::test::Part)

// main() of a window test: the shell's application object, then the tests.
#define LIGHTNING_WINDOW_TEST_MAIN(TestObject)                                                      \
    int main(int argc, char** argv)                                                                 \
    {                                                                                               \
        lightning::Application app(argc, argv);                                                     \
        TestObject test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                     \
    }
