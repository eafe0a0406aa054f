#include "app/WindowSystemCheck.h"

#include <cstdlib>
#include <string_view>

#include <QString>
#include <QtGlobal>

#include "platform/Descriptors.h"
#include "platform/ExitCode.h"
#include "platform/TerminalText.h"

namespace lightning {

namespace {

QtMessageHandler PreviousHandler = nullptr;
// What the toolkit says about loading its platform plugin, held back: on a
// display that cannot be reached it adds that the plugin "could not be
// loaded even though it was found", which sounds like a broken install.
std::string PluginMessages;

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

// X11 is the toolkit's choice here unless another platform is named.
bool UsesX11(const char* platform)
{
    return !IsSet(platform) || std::string_view(platform).starts_with("xcb");
}

// Nothing is left to tell of a failed write to standard error.
void WriteToStandardError(std::string_view text)
{
    (void)WriteAll(StandardError, text);
}

void FailWithoutWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        // They may quote the environment (the display's name) as it is.
        const std::string line = TerminalText(qFormatLogMessage(type, context, message).toStdString()) + "\n";
        if (context.category != nullptr && std::string_view(context.category) == "qt.qpa.plugin")
            PluginMessages += line;
        else
            WriteToStandardError(line);
        return;
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // The plugin's own words help only where the display does not explain it.
    if (!UsesX11(platform))
        WriteToStandardError(PluginMessages);
    WriteToStandardError(NoWindowSystemMessage(platform, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY")));
    // The toolkit would abort next; nothing has been shown, so nothing is
    // lost by ending here.
    std::_Exit(ExitStatus(ExitCode::Failed));
}

} // namespace

std::string NoWindowSystemMessage(const char* platform, const char* display, const char* waylandDisplay)
{
    std::string message = "lightning-risk: ";
    if (UsesX11(platform) && !IsSet(display) && !IsSet(waylandDisplay))
        message += "no display to show the window on: DISPLAY is not set.\n";
    else if (UsesX11(platform) && IsSet(display))
        message += "the display \"" + TerminalText(display) + "\" cannot be reached, so the window cannot be shown.\n";
    else
        message += "the window system could not be started (Qt platform \"" +
                   TerminalText(IsSet(platform) ? platform : "xcb") + "\"), so the window cannot be shown.\n";
    message += "lightning-risk-cli computes the same figures without a display (lightning-risk-cli --help).\n";
    return message;
}

WindowSystemCheck::WindowSystemCheck()
{
    PreviousHandler = qInstallMessageHandler(FailWithoutWindowSystem);
}

WindowSystemCheck::~WindowSystemCheck()
{
    qInstallMessageHandler(PreviousHandler);
    PreviousHandler = nullptr;
    WriteToStandardError(PluginMessages);
    PluginMessages.clear();
}

} // namespace lightning
