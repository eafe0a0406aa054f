#include "app/Application.h"

#include <exception>

#include <QWidget>

#include "app/ApplicationIcon.h"
#include "app/ApplicationTitle.h"
#include "app/ErrorDialog.h"
#include "model/Errors.h"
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
    } catch (const Exception& error) {
        reportError(error.message());
    } catch (const std::exception& error) {
        reportError(error.what());
    }
    // The failed event counts as handled.
    return true;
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
    // No Linux desktop tells running programs that the numeric locale
    // changed; where Qt reports a locale change, the marks follow it.
    if (event->type() == QEvent::LocaleChange)
        LoadRegionalMarks();
    return QApplication::event(event);
}

} // namespace lightning
