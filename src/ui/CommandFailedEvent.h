#pragma once

#include <exception>
#include <functional>

#include <QCoreApplication>
#include <QEvent>

namespace lightning {

// A command's error on its way to the shell. The window catches what a
// command throws where it ran it and sends this event to the application
// object, whose guard shows the error then and there: the error never
// unwinds through the toolkit's own frames, which are not built to be
// unwound (their locals would leak and their state could be left half
// changed). An application that does not accept the event leaves the
// window to rethrow the error.
class CommandFailedEvent : public QEvent {
public:
    explicit CommandFailedEvent(std::exception_ptr error) : QEvent(EventType()), error_(std::move(error))
    {
        setAccepted(false);
    }

    static QEvent::Type EventType()
    {
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }

    const std::exception_ptr& error() const { return error_; }

private:
    std::exception_ptr error_;
};

// Runs `work` where the window started it; what it throws goes to the
// application as a CommandFailedEvent, and false says it failed. Rethrows
// when the application does not accept the event.
inline bool RunReportingFailure(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (...) {
        CommandFailedEvent failed(std::current_exception());
        QCoreApplication::sendEvent(QCoreApplication::instance(), &failed);
        if (!failed.isAccepted())
            throw;
        return false;
    }
}

} // namespace lightning
