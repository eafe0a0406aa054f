#include "app/Application.h"

#include <exception>

#include <QWidget>

#include "app/ApplicationIcon.h"
#include "app/ApplicationTitle.h"
#include "app/ErrorDialog.h"
#include "model/Errors.h"
#include "ui/BuiltInPictureStyle.h"
#include "ui/CommandFailedEvent.h"
#include "model/FloatingPoint.h"
#include "numtext/RegionalMarks.h"

namespace lightning {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
    title_ = QString::fromStdString(ApplicationTitle(applicationFilePath().toStdString()));
    // The application name is what the desktop lists the program under; the
    // display name follows it, and window captions stay as the window sets
    // them.
    setApplicationName(title_);
    setWindowIcon(ApplicationIcon());
    // The desktop's style, which draws the same but reads its own pictures
    // without loading every image plug-in first.
    setStyle(new BuiltInPictureStyle(style()));
    setQuitOnLastWindowClosed(true);
    presenter_ = [this](const std::string& message) { ShowErrorDialog(message, title_, activeWindow()); };
}

void Application::setErrorPresenter(ErrorPresenter presenter)
{
    presenter_ = std::move(presenter);
}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportFailure(std::current_exception());
    }
    // The failed event counts as handled.
    return true;
}

void Application::reportFailure(const std::exception_ptr& failure)
{
    // Errors of ours and of the standard library are shown; anything else
    // is no error the program knows and goes on.
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& error) {
        reportError(error.message());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
}

void Application::reportError(const std::string& message)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    ResetFloatingPoint();
    if (presenter_)
        presenter_(message);
}

bool Application::event(QEvent* event)
{
    if (event->type() == CommandFailedEvent::EventType()) {
        event->accept();
        reportFailure(static_cast<CommandFailedEvent*>(event)->error());
        return true;
    }
    // No Linux desktop tells running programs that the numeric locale
    // changed; where Qt reports a locale change, the marks follow it.
    if (event->type() == QEvent::LocaleChange)
        LoadRegionalMarks();
    return QApplication::event(event);
}

} // namespace lightning
