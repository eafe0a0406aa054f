#pragma once

#include <exception>
#include <functional>
#include <string>

#include <QApplication>

namespace lightning {

// The application object: its title comes from the program file's name, its
// icon is the program's own, and it guards the event loop. An error that a
// command sends as a CommandFailedEvent, or that escapes the handling of
// any other event, is caught here: the mouse capture ends,
// the floating-point unit is reset, the error's message is shown, and the
// loop goes on with the next event as if this one had been handled.
class Application : public QApplication {
    Q_OBJECT

public:
    // Shows an error's message; by default the modal error dialog.
    using ErrorPresenter = std::function<void(const std::string& message)>;

    Application(int& argc, char** argv);

    const QString& title() const { return title_; }

    // Tests put a recorder in place of the dialog.
    void setErrorPresenter(ErrorPresenter presenter);
    const ErrorPresenter& errorPresenter() const { return presenter_; }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool event(QEvent* event) override;

private:
    void reportFailure(const std::exception_ptr& failure);
    void reportError(const std::string& message);

    QString title_;
    ErrorPresenter presenter_;
};

} // namespace lightning
